// vornscan's JSON Lines (-json=) on the sample collection with an archive and
// a name that holds a control byte and a byte that is no UTF-8: one object a
// file in walk order, read by jq; the listing and comparison file the same
// as without them; the objects alone on standard output with -json=-; and
// the JSON file an output like the others.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/archive_builders.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunInUtc;
using test::RunResult;
using test::TempDir;

const char kJq[] = "/usr/bin/jq";

// A name with ESC and the Latin-1 byte é in it.
const std::string kOddName = "misc/odd\x1b\xe9name.bin";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class JsonLines : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::RunProgram(MAKESAMPLE_PROGRAM, {dir / "C"}).status, 0);
    test::WriteFile(dir / "C/packs/PACK.ZIP",
                    test::StoredZip({{"LOROM.SMC", ReadFile(dir / "C/snes/LOROM.SMC")},
                                     {"POCKET.GB", ReadFile(dir / "C/gameboy/POCKET.GB")}}));
    test::WriteFile(dir / "C/packs/BROKEN.ZIP", "PK\x03\x04 no archive at all");
    test::WriteFile(dir / ("C/" + kOddName), "odd");
    for (const auto& entry : fs::recursive_directory_iterator(dir / "C")) {
      if (entry.is_regular_file()) test::SetFixtureDateUtc(entry.path());
    }
  }

  RunResult Scan(std::vector<std::string> options) {
    options.insert(options.begin(), {"-r", "-zip", "-f", "-dir=C"});
    return RunInUtc(VORNSCAN_PROGRAM, options, dir.path());
  }

  RunResult Jq(const std::vector<std::string>& arguments) {
    return test::RunProgram(kJq, arguments, dir.path());
  }

  TempDir dir;
};

TEST_F(JsonLines, OneObjectAFileThatJqReadsAndTheOtherOutputsUnchanged) {
  if (!fs::exists(kJq)) GTEST_SKIP() << "jq is missing (Debian package jq)";
  const RunResult plain = Scan({"-l", "-out=L.TXT", "-compfile=L.CMP"});
  ASSERT_EQ(plain.status, 0) << plain.output;
  const std::string listing = ReadFile(dir / "L.TXT");
  const std::string comparison = ReadFile(dir / "L.CMP");
  const RunResult with_json = Scan({"-l", "-out=L.TXT", "-compfile=L.CMP", "-json=L.JSON"});
  ASSERT_EQ(with_json.status, 0) << with_json.output;
  EXPECT_EQ(with_json.output, plain.output);
  EXPECT_EQ(ReadFile(dir / "L.TXT"), listing);
  EXPECT_EQ(ReadFile(dir / "L.CMP"), comparison);

  // One object a listed file, in the listing's order: 19 files of the walk
  // (the broken archive is no member and no file) and 2 members.
  const std::string json = ReadFile(dir / "L.JSON");
  ASSERT_FALSE(json.empty());
  EXPECT_EQ(json.back(), '\n');
  EXPECT_EQ(json.find('\r'), std::string::npos);
  const RunResult count = Jq({"-s", "length", "L.JSON"});
  ASSERT_EQ(count.status, 0) << count.errors;
  EXPECT_EQ(count.output, "20\n");

  const RunResult families = Jq({"-r", ".family", "L.JSON"});
  const std::vector<std::string> family_lines = Lines(families.output);
  EXPECT_EQ(std::set<std::string>(family_lines.begin(), family_lines.end()),
            (std::set<std::string>{"GB", "N64", "SGEN", "SNES", "UNKN"}));

  struct Query {
    const char* filter;
    const char* output;
  };
  const Query queries[] = {
      {R"(select(.path == "snes/LOROM.SMC") | [.family, .title, .megabits, .country, .maker,
          .memory, .copier_header, .format, .checksum, .crc32, .mtime, .size])",
       R"(["SNES","VORN SAMPLE LOROM",2,"USA","Nintendo","ROM/SRM/   /",true,"SMC","71be5d4c",)"
       R"("d6d2004d",)"
       R"("1997-03-05T12:00:00Z",262656])"},
      {R"(select(.path == "genesis/GENSAMPL.SMD") | [.title, .domestic_title, .format, .memory])",
       R"(["MARSH RALLY CHAMPIONSHIP","MARSH RALLY","SMD","ROM/RAM/J6 /"])"},
      {R"(select(.path == "gameboy/POCKETH.GB") | [.banks, .country, .memory, .copier_header])",
       R"([4,"JAP","ROM/MB1/   /   /",true])"},
      {R"(select(.family == "N64") | [.path, .megabits, .ident, .maker])",
       R"(["n64/N64SAMPL.V64",8,"NZKEF","Unknown-NZK"])"},
      {R"(select(.path == "snes/SPLIT.1") | .parts)", R"([{"path":"snes/SPLIT.2","size":131584}])"},
      {R"(select(.member) | [.path, .archive, .member, .family, .checksum, has("mtime")])",
       R"(["packs/PACK.ZIP/LOROM.SMC","packs/PACK.ZIP","LOROM.SMC","SNES","71be5d4c",false])"
       "\n"
       R"(["packs/PACK.ZIP/POCKET.GB","packs/PACK.ZIP","POCKET.GB","GB","97ba851e",false])"},
      {R"(select(.path == "misc/EMPTY.DAT") | [.family, .size, has("title"), .messages])",
       R"(["UNKN",0,false,[]])"},
  };
  for (const Query& query : queries) {
    const RunResult result = Jq({"-c", query.filter, "L.JSON"});
    EXPECT_EQ(result.status, 0) << query.filter << "\n" << result.errors;
    EXPECT_EQ(result.output, std::string(query.output) + "\n") << query.filter;
  }

  // The odd name: ESC escaped by the book, the byte 0xE9 as the escape of
  // its lone surrogate, which jq reads (and shows as U+FFFD).
  EXPECT_NE(json.find(R"("path":"misc/odd\u001b\udce9name.bin")"), std::string::npos);
  const RunResult odd =
      Jq({"-c", R"(select(.path | startswith("misc/odd")) | [.path, .size])", "L.JSON"});
  EXPECT_EQ(odd.output, "[\"misc/odd\\u001b\xef\xbf\xbdname.bin\",3]\n");
}

TEST_F(JsonLines, StandardOutputCarriesTheObjectsAloneAndTheMessagesGoToStandardError) {
  ASSERT_EQ(Scan({"-l", "-json=L.JSON"}).status, 0);
  const RunResult piped = Scan({"-l", "-out=L.TXT", "-json=-"});
  ASSERT_EQ(piped.status, 0) << piped.errors;
  EXPECT_EQ(piped.output, ReadFile(dir / "L.JSON"));
  EXPECT_EQ(piped.errors, "Could not read archive C/packs/BROKEN.ZIP\n");
  // The listing file has the entries and no summary.
  const std::string listing = ReadFile(dir / "L.TXT");
  EXPECT_NE(listing.find("VORN SAMPLE LOROM"), std::string::npos);
  EXPECT_EQ(listing.find("Examined"), std::string::npos);
  // A failure of the run is said on standard error too.
  const RunResult failed = RunInUtc(VORNSCAN_PROGRAM, {"-json=-", "-dir=missing"}, dir.path());
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.output, "");
  EXPECT_EQ(failed.errors, "Could not read directory missing/\n");
}

TEST_F(JsonLines, TheJsonFileIsAnOutputLikeTheOthers) {
  ASSERT_EQ(Scan({"-l", "-out=L.TXT", "-compfile=L.CMP", "-json=L.JSON"}).status, 0);
  const std::string json = ReadFile(dir / "L.JSON");
  struct Refusal {
    std::vector<std::string> options;
    std::string message;
  };
  const Refusal refusals[] = {
      {{"-json=L.TXT"}, "Will not overwrite L.TXT: it is not a JSON Lines file\n"},
      {{"-json=L.CMP"}, "Will not overwrite L.CMP: it is not a JSON Lines file\n"},
      {{"-out=L.JSON"}, "Will not overwrite L.JSON: it is not a listing file\n"},
      {{"-out=X.TXT", "-json=X.TXT"}, "Output file X.TXT is also another output file\n"},
      {{"-db=L.JSON", "-json=L.JSON"}, "Output file L.JSON is also an input file\n"},
      {{"-json"}, "The -json option takes a value: -json=NAME\n"},
  };
  for (const Refusal& refusal : refusals) {
    const RunResult refused = Scan(refusal.options);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.output, refusal.message);
  }
  // A run that fails leaves the file as it was, and nothing beside it.
  const RunResult failed = RunInUtc(VORNSCAN_PROGRAM, {"-json=L.JSON", "-dir=missing"}, dir.path());
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(ReadFile(dir / "L.JSON"), json);
  int beside = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    beside += entry.path().filename().string().rfind(".L.JSON", 0) == 0;
  }
  EXPECT_EQ(beside, 0);
  // In the scanned tree, the file is none of its own entries.
  ASSERT_EQ(Scan({"-json=C/L.JSON"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "C/L.JSON"), json);
}

}  // namespace
}  // namespace vorn

/*
 * Checks that an existing file may be written over just by output of its own kind, first on bytes
 * in memory and then on real files. The three constants are well-formed samples of a listing, a
 * database and a comparison file; the tables pass them and damaged variants to MayOverwrite.
 * CheckOverwrite then runs on paths in a temporary folder, where the refusal text is compared too.
 * The last test has ReadCheckedComparisonHead tell a usable head, no head and a failed read apart.
 */
#include "refdata/overwrite_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "refdata/comparison_record.h"
#include "tests/support/listing_fixtures.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::TempDir;
using test::WriteFile;

const std::string kListing = test::Entry("SNES", "GAME", 0x12345678) + test::kSummaryBlock;
// The checksums matter: 0x00ABCDEF is stored with a zero byte, which is what keeps this database
// from passing as text. The row without a zero byte uses 0x11223344 and 0x55667788 for the
// opposite case.
const std::string kDatabase = test::DatabaseFile(
    {{0x00ABCDEF, 10, "N64 GAME"}, {0x10000000, 9, "GB GAME"}, {0x20000000, 12, "SNES GAME"}});
// The gap from 320 to 400 is allowed: an entry has to start at or after the end of the one before
// it, not exactly there.
const std::string kComparison =
    test::ComparisonFile("list.txt", {{0, 160, 1}, {160, 320, 2}, {400, 480, 3}});

TEST(MayOverwrite, EachKindWritesOnlyOverItsOwnKind) {
  // A listing cut to a whole number of records, so that only its line ends
  // tell it from a database.
  const std::string listing_of_records = kListing.substr(0, kListing.size() / 35 * 35);
  // The last three fields are the expected answers for the text kinds, the database and the
  // comparison file. More than one can be true, since the check looks for what a kind never holds
  // and does not prove what the file is. A 4-byte tail spoils a database, whose size must divide
  // by 35, but not a comparison file, where a rest shorter than a record is ignored.
  struct Case {
    const char* what;
    std::string bytes;
    bool text, database, comparison;
  } cases[] = {
      {"empty", "", true, true, true},
      {"listing", kListing, true, false, false},
      {"listing of 35-byte pieces", listing_of_records, true, false, false},
      {"database", kDatabase, false, true, false},
      {"database with a trailing piece", kDatabase + "tail", false, false, false},
      {"database without a zero byte",
       test::DatabaseFile({{0x11223344, 10, "N64 GAME"}, {0x55667788, 9, "GB"}}), true, true,
       false},
      {"comparison file", kComparison, false, false, true},
      {"comparison file with a trailing piece", kComparison + "xyz", false, false, true},
      {"comparison head only", test::ComparisonFile("list.txt", {}), false, false, true},
      {"comparison records out of order", test::ComparisonFile("l", {{160, 320, 1}, {0, 160, 2}}),
       false, false, false},
      {"comparison record ending before it starts", test::ComparisonFile("l", {{160, 100, 1}}),
       false, false, false},
      {"empty head", test::ComparisonFile("", {}), false, false, false},
      {"head of a folder", test::ComparisonFile("lists/", {}), false, false, false},
      {"zero byte past 4 KiB", std::string(5000, 'a') + std::string(1, '\0'), false, false, false},
      {"JSON Lines", "{\"path\":\"GAME.SMC\",\"size\":0}\n", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These five kinds share one text check in MayOverwrite, so one expected value serves them
    // all. A kind added to that group belongs in this list too.
    for (OutputKind kind : {OutputKind::kListing, OutputKind::kDifference, OutputKind::kDuplicates,
                            OutputKind::kMissingList, OutputKind::kFixdat}) {
      EXPECT_EQ(MayOverwrite(kind, c.bytes, c.bytes.size()), c.text);
    }
    EXPECT_EQ(MayOverwrite(OutputKind::kDatabase, c.bytes, c.bytes.size()), c.database);
    EXPECT_EQ(MayOverwrite(OutputKind::kComparison, c.bytes, c.bytes.size()), c.comparison);
  }
  // Only the window is looked at: a zero byte after it is not seen.
  const std::string long_text = std::string(kOverwriteWindow, 'a') + std::string(1, '\0');
  // The window is 65536 bytes, so the zero byte at offset 65536 is the first one outside it.
  EXPECT_TRUE(MayOverwrite(OutputKind::kListing, long_text, long_text.size()));
}

// The check looks at how lines begin and at control bytes, and does not parse JSON. An object cut
// off by the window therefore passes, while an empty line fails because its line feed stands where
// "{" must.
TEST(MayOverwrite, JsonLinesOnlyOverObjectsOneALine) {
  struct Case {
    const char* what;
    std::string bytes;
    bool json;
  } cases[] = {
      {"empty", "", true},
      {"objects", "{\"path\":\"A\"}\n{\"path\":\"B\"}\n", true},
      {"objects cut at the window", "{\"path\":\"A\"}\n{\"pa", true},
      {"listing", kListing, false},
      {"database", kDatabase, false},
      {"comparison file", kComparison, false},
      {"JSON array", "[{\"path\":\"A\"}]\n", false},
      {"an empty line", "{}\n\n{}\n", false},
      {"CR LF line ends", "{}\r\n{}\r\n", false},
      {"a raw control byte", "{\"title\":\"a\x1b\"}\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayOverwrite(OutputKind::kJsonLines, c.bytes, c.bytes.size()), c.json) << c.what;
  }
}

TEST(CheckOverwrite, NamesTheFileAndItsKind) {
  TempDir dir;
  WriteFile(dir / "list.txt", kListing);
  WriteFile(dir / "all.db", kDatabase);
  // The target is relative to the link's own folder. The link is followed to judge the contents,
  // but the refusal must name the path that was given, link.db.
  std::filesystem::create_symlink("all.db", dir / "link.db");
  // A plain open of a FIFO for reading waits for a writer, and there is none here, so the check
  // has to return without waiting.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::string path;
    OutputKind kind;
    std::string message;
  } cases[] = {
      {dir / "list.txt", OutputKind::kDatabase,
       "Will not overwrite " + dir / "list.txt" + ": it is not a database file\n"},
      {dir / "list.txt", OutputKind::kComparison,
       "Will not overwrite " + dir / "list.txt" + ": it is not a comparison file\n"},
      {dir / "link.db", OutputKind::kListing,
       "Will not overwrite " + dir / "link.db" + ": it is not a listing file\n"},
      {dir / "all.db", OutputKind::kDifference,
       "Will not overwrite " + dir / "all.db" + ": it is not a difference file\n"},
      {dir / "all.db", OutputKind::kDuplicates,
       "Will not overwrite " + dir / "all.db" + ": it is not a duplicates file\n"},
      {dir / "list.txt", OutputKind::kListing, ""},
      {dir / "all.db", OutputKind::kDatabase, ""},
      {dir / "absent", OutputKind::kDatabase, ""},
      {dir / "fifo", OutputKind::kDatabase, ""},
      {dir / "folder", OutputKind::kDatabase, ""},
      {"/dev/null", OutputKind::kComparison, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckOverwrite(c.path, c.kind).message(), c.message) << c.path;
  }
}

TEST(ReadCheckedComparisonHead, ReadsOnlyAHeadThatIsAName) {
  struct Case {
    std::string bytes;
    HeadRead read;
    std::string head;
  } cases[] = {
      {test::ComparisonFile("list.txt", {{0, 1, 2}}), HeadRead::kHead, "list.txt"},
      {test::ComparisonFile("/else/list.txt", {}), HeadRead::kHead, "/else/list.txt"},
      {kListing, HeadRead::kNoHead, ""},
      {test::ComparisonFile("", {}), HeadRead::kNoHead, ""},
      {test::ComparisonFile("folder/", {}), HeadRead::kNoHead, ""},
      {std::string(kComparisonHeadLimit, 'a') + std::string(1, '\0'), HeadRead::kNoHead, ""},
  };
  for (const Case& c : cases) {
    std::FILE* file = test::FileWith(c.bytes);
    std::string head;
    EXPECT_EQ(ReadCheckedComparisonHead(file, head), c.read) << c.bytes.substr(0, 20);
    // The head and the position are compared just for a head that was accepted. After "list.txt"
    // the stream must stand at 9, behind the zero byte, where the records start.
    if (c.read == HeadRead::kHead) {
      EXPECT_EQ(head, c.head);
      EXPECT_EQ(std::ftell(file), static_cast<long>(c.head.size() + 1));
    }
    std::fclose(file);
  }
  TempDir dir;
  // A folder opens as a stream here but cannot be read, which must give kReadFailed and not pass
  // for a file without a head.
  std::FILE* folder = std::fopen(dir.path().c_str(), "rb");
  ASSERT_NE(folder, nullptr);
  std::string head;
  EXPECT_EQ(ReadCheckedComparisonHead(folder, head), HeadRead::kReadFailed);
  std::fclose(folder);
}

}  // namespace
}  // namespace vorn

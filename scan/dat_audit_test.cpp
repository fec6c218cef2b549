// A scan against DAT files, end to end: the real ROMs and archives of
// ../shared/realdata (read in place) identified by the DATs that list them,
// the have counts, the missing list and the fixdat, synthetic images of
// every decoded family and layout against a DAT the test writes from their
// plain dumps, the fixdat read back, and the inputs that end the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/archive_builders.h"
#include "tests/support/nintendo64_images.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"
#include "tools/sample_images.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::FileExists;
using test::ReadFile;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

const std::string kRealData = VORN_REALDATA;
const std::string kDats = kRealData + "/dats/";
const std::string kNoIntro =
    kDats + "Nintendo - Super Nintendo Entertainment System (20240317-134803).dat";

bool HaveRealData() { return FileExists(kDats + "one.dat"); }
#define REQUIRE_REAL_DATA()                                                                \
  if (!HaveRealData()) {                                                                   \
    GTEST_SKIP() << "../shared/realdata is missing: the real DATs and ROMs are not tried"; \
  }

RunResult Scan(const std::vector<std::string>& arguments, const std::string& folder = "") {
  return test::RunInUtc(VORNSCAN_PROGRAM, arguments, folder);
}

// The lines of the entry whose name column (its first 12 characters) is
// `name`: its first line and its second, joined by "\n"; empty when the
// listing holds none.
std::string Entry(const std::string& listing, const std::string& name) {
  for (size_t at = 0; at < listing.size();) {
    const size_t end = listing.find('\n', at);
    if (listing.compare(at, name.size(), name) == 0 && end != std::string::npos) {
      const size_t second = listing.find('\n', end + 1);
      return listing.substr(at, second - at);
    }
    at = end == std::string::npos ? end : end + 1;
  }
  return "";
}

// The title group of an entry's first line and the third field of its
// second line.
std::string Title(const std::string& entry) {
  if (entry.empty()) return "(no entry)";
  const size_t open = entry.find("] [") + 3;
  return entry.substr(open, entry.find(']', open) - open);
}
std::string ThirdField(const std::string& entry) {
  const size_t second = entry.find('\n') + 1;
  const size_t open = entry.rfind('[');
  return open < second ? "" : entry.substr(open + 1, entry.find(']', open) - open - 1);
}
std::string TypeCode(const std::string& entry) {
  const size_t open = entry.find('[') + 1;
  return entry.substr(open, 4);
}

std::string Padded(const std::string& text) { return text + std::string(30 - text.size(), ' '); }

// The real ROMs, with their copier, iNES and Lynx headers, are identified by
// headerless.dat without the header and by headered.dat with it. Both list
// only a strong digest (SHA-1, MD5): without -strict nothing matches.
TEST(DatAudit, RealRomsAreIdentifiedWithoutTheirHeaderAndWithIt) {
  REQUIRE_REAL_DATA();
  const std::string roms = kRealData + "/roms";
  struct Row {
    std::string name;  // the name column
    std::string type;
    std::string game;  // in the title (unknown files) or the third field (decoded images)
    bool decoded;
  };
  const Row rows[] = {
      {"speed_test_v", "SNES", "speed_test_v51", true},
      {"allpads.nes ", "UNKN", "allpads", false},
      {"color_test.n", "UNKN", "color_test", false},
      {"LCDTestROM.l", "UNKN", "LCDTestROM", false},                 // in its RAR archive
      {"diagnostic_t", "UNKN", "diagnostic_test_cartridge", false},  // in its 7z archive
  };
  for (const auto& [dat, name] :
       {std::pair<std::string, std::string>{"headerless.dat", "Headerless"},
        {"headered.dat", "Headered"}}) {
    SCOPED_TRACE(dat);
    const RunResult run = Scan({"-l", "-rar", "-7z", "-strict", "-dat=" + kDats + dat, roms});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      const std::string entry = Entry(run.output, row.name + (row.decoded ? "     66048" : ""));
      ASSERT_NE(entry, "") << run.output;
      EXPECT_EQ(TypeCode(entry), row.type);
      EXPECT_EQ(row.decoded ? ThirdField(entry) : Title(entry), Padded(row.game));
    }
    // The FDS image is in a ZIP, which this scan does not open.
    EXPECT_NE(run.output.find("\nHave 5 of 6 games in " + name + "\n"), std::string::npos)
        << run.output;
    const RunResult loose = Scan({"-l", "-rar", "-ns", "-dat=" + kDats + dat, roms});
    EXPECT_EQ(Title(Entry(loose.output, "allpads.nes ")), Padded(""));
  }
}

// The members of the real archives against one.dat and two.dat: found whole,
// missing, a game of several roms found only in part, the empty rom (an empty
// file beside them), a DAT without games.
TEST(DatAudit, ArchiveMembersGiveTheHaveCountsAndTheMissingGames) {
  REQUIRE_REAL_DATA();
  const std::string always_missing =
      "Lorem Ipsum\nOptical Game (Disc 1)\nOptical Game (Disc 2)\nUMD\n"
      "GameCube-240pSuite-1.19\nPadded 0x00\nPadded 0xFF\n";
  struct Row {
    std::string kind;  // the archives' folder and option
    bool empty_file;
    std::string have;
    std::string missing;
  };
  const Row rows[] = {
      // Three Four Five: three.rom and four.rom, five.rom in two ZIPs;
      // Empty Missing has its empty rom only.
      {"zip", true, "Have 5 of 13 games in One", "Empty Missing\n" + always_missing},
      {"zip", false, "Have 4 of 13 games in One", "Empty\nEmpty Missing\n" + always_missing},
      // No RAR holds four.rom and five.rom.
      {"rar", false, "Have 3 of 13 games in One",
       "Empty\nEmpty Missing\nLorem Ipsum\nThree Four Five\n" + always_missing.substr(12)},
      // Nor any 7z.
      {"7z", false, "Have 3 of 13 games in One",
       "Empty\nEmpty Missing\nLorem Ipsum\nThree Four Five\n" + always_missing.substr(12)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind + (row.empty_file ? " and an empty file" : ""));
    TempDir dir;
    fs::create_directory(dir / "roms");
    fs::create_directory_symlink(kRealData + "/archives/" + row.kind, dir / ("roms/" + row.kind));
    if (row.empty_file) WriteFile(dir / "roms/empty.rom", "");
    const RunResult run = Scan({"-r", "-" + row.kind, "-dat=" + kDats + "one.dat",
                                "-dat=" + kDats + "two.dat", "-missing=missing.txt", "roms"},
                               dir.path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\n" + row.have + "\nHave 0 of 0 games in Two\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(ReadFile(dir / "missing.txt"), row.missing);
    EXPECT_EQ(Title(Entry(run.output,
                          ("fizzbuzz." + row.kind + "   ").substr(0, 14) + "File=fizzbuzz.nes")),
              Padded("Fizzbuzz"))
        << run.output;
  }
  // Without -zip the ZIP archive that one.dat lists whole is itself a rom.
  const RunResult plain = Scan({"-ns", "-dat=" + kDats + "one.dat", kRealData + "/archives/zip"});
  EXPECT_EQ(Title(Entry(plain.output, "loremipsum.z")), Padded("Lorem Ipsum"));
  // -ns leaves the Have lines out with the rest of the summary.
  EXPECT_EQ(plain.output.find("Have "), std::string::npos);
  // A file's JSON object names the game and its DAT.
  const RunResult json =
      Scan({"-json=-", "-zip", "-dat=" + kDats + "one.dat", kRealData + "/archives/zip"});
  EXPECT_NE(json.output.find("\"member\":\"fizzbuzz.nes\",\"size\":9,\"family\":\"UNKN\","),
            std::string::npos)
      << json.output;
  EXPECT_NE(json.output.find("\"dat_game\":\"Fizzbuzz\",\"dat\":\"One\""), std::string::npos);
}

// Images of every decoded family and layout (Nintendo 64 in all three byte
// orders, a split SNES image, copier headers) match the DAT entry of their
// plain dump, which the test writes; the game shows in the third field. The
// listing, the missing list and the fixdat are the same on 1 and 16 threads.
// A game of the sample images and the files that hold it.
struct SampleGame {
  std::string name;
  std::string plain;
  std::vector<std::string> files;  // the name columns of the files that hold it
};

// Writes the sample images of every decoded family and layout into `roms`;
// their games, and one that no file holds.
std::vector<SampleGame> WriteSampleGames(const std::string& roms) {
  fs::create_directory(roms);
  sample::WriteSnesSamples(roms);
  sample::WriteGenesisSamples(roms);
  sample::WriteGameBoySamples(roms);
  sample::WriteNintendo64Samples(roms);
  const std::string v64 = ReadFile(roms + "/N64SAMPL.V64");
  std::string z64 = v64;
  for (size_t i = 0; i + 1 < z64.size(); i += 2) std::swap(z64[i], z64[i + 1]);
  WriteFile(roms + "/N64SAMPL.Z64", z64);
  WriteFile(roms + "/N64SAMPL.N64", test::Stored(z64, Nintendo64ByteOrder::kWordReversed));
  const std::string split1 = ReadFile(roms + "/SPLIT.1");
  const std::string split2 = ReadFile(roms + "/SPLIT.2");
  const std::string pocket = ReadFile(roms + "/POCKETH.GB");
  return {
      {"Sample LoROM", ReadFile(roms + "/LOROM.SFC"), {"LOROM.SFC", "LOROM.SMC"}},
      {"Sample HiROM", ReadFile(roms + "/HIROM.SFC"), {"HIROM.SFC", "HIROM.SWC"}},
      {"Sample [Split]", split1.substr(512) + split2.substr(512), {"SPLIT.1"}},
      {"Sample Genesis",
       ReadFile(roms + "/GENSAMPL.BIN"),
       {"GENSAMPL.BIN", "GENSAMPL.SMD", "GENSAMPL.MGD"}},
      {"Sample Game Boy", ReadFile(roms + "/POCKET.GB"), {"POCKET.GB"}},
      {"Sample Game Boy & header", pocket.substr(512), {"POCKETH.GB"}},
      {"Sample Nintendo 64", z64, {"N64SAMPL.V64", "N64SAMPL.Z64", "N64SAMPL.N64"}},
      {"Not Here", "no such dump", {}},
  };
}

// A text DAT named Samples of `games`, by the CRC-32 of their plain dumps.
std::string SampleDat(const std::vector<SampleGame>& games) {
  std::string dat = "clrmamepro ( name \"Samples\" )\n";
  for (const SampleGame& game : games) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", test::Crc32(game.plain));
    dat += "game ( name \"" + game.name + "\" rom ( name dump size " +
           std::to_string(game.plain.size()) + " crc " + crc + " ) )\n";
  }
  return dat;
}

// Games that no file holds, enough that the DAT takes a while to read.
std::string FillerGames() {
  std::string games;
  for (int i = 0; i < 200000; ++i) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(i) * 2654435761u);
    games += "game ( name \"Filler " + std::to_string(i) + "\" rom ( name f size 7 crc " + crc +
             " ) )\n";
  }
  return games;
}

TEST(DatAudit, EveryFamilyAndLayoutMatchesItsPlainDumpOnAnyNumberOfThreads) {
  TempDir dir;
  const std::string roms = dir / "roms";
  const std::vector<SampleGame> games = WriteSampleGames(roms);
  WriteFile(dir / "samples.dat", SampleDat(games));
  std::string outputs[2];
  for (int t = 0; t < 2; ++t) {
    const std::string threads = t == 0 ? "-threads=1" : "-threads=16";
    SCOPED_TRACE(threads);
    const RunResult run = Scan(
        {threads, "-l", "-dat=samples.dat", "-missing=missing.txt", "-fixdat=fixdat.dat", "roms"},
        dir.path());
    ASSERT_EQ(run.status, 0) << run.output;
    for (const SampleGame& game : games) {
      for (const std::string& file : game.files) {
        std::string shown = game.name;
        for (char& c : shown) c = c == '[' ? '(' : c == ']' ? ')' : c;
        EXPECT_EQ(ThirdField(Entry(run.output, (file + "            ").substr(0, 12))),
                  Padded(shown))
            << file;
      }
    }
    // The further part of the split image is no image of its own.
    EXPECT_EQ(ThirdField(Entry(run.output, "SPLIT.2     ")).find("Sample"), std::string::npos);
    EXPECT_NE(run.output.find("\nHave 7 of 8 games in Samples\n"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "missing.txt"), "Not Here\n");
    outputs[t] = run.output + ReadFile(dir / "missing.txt") + ReadFile(dir / "fixdat.dat");
  }
  EXPECT_EQ(outputs[0], outputs[1]);
}

// The workers examine files while the DATs are read, and look them up once
// the catalog is made: with a DAT that takes long to read, every file is
// examined before, and is identified, counted and written as with one
// thread, which reads the DATs first.
TEST(DatAudit, FilesExaminedWhileTheDatIsReadAreIdentifiedAsWithOneThread) {
  TempDir dir;
  const std::vector<SampleGame> games = WriteSampleGames(dir / "roms");
  WriteFile(dir / "samples.dat", SampleDat(games) + FillerGames());
  std::string outputs[2];
  for (int t = 0; t < 2; ++t) {
    const std::string threads = t == 0 ? "-threads=1" : "-threads=16";
    SCOPED_TRACE(threads);
    const RunResult run = Scan({threads, "-l", "-dat=samples.dat", "-json=files.json",
                                "-missing=missing.txt", "-fixdat=fixdat.dat", "roms"},
                               dir.path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ThirdField(Entry(run.output, "N64SAMPL.V64")), Padded("Sample Nintendo 64"));
    EXPECT_NE(run.output.find("\nHave 7 of 200008 games in Samples\n"), std::string::npos);
    outputs[t] = run.output + ReadFile(dir / "files.json") + ReadFile(dir / "missing.txt") +
                 ReadFile(dir / "fixdat.dat");
  }
  EXPECT_EQ(outputs[0], outputs[1]);
}

// A file no decoder recognises takes the type of the DAT's family, told by
// the DAT's name, and is counted as a database hit of that type is: under the
// eight families without a decoder, not under the four with one. The DAT's
// name is shown where the database names a file too, and a file a DAT knows
// is listed under -i.
TEST(DatAudit, UnknownFilesTakeTheFamilyOfTheDatsName) {
  TempDir dir;
  std::string body(5000, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + 3);
  const std::string nes = std::string("NES\x1A", 4) + std::string(12, '\x01') + body;
  WriteFile(dir / "roms/GAME.NES", nes);
  WriteFile(dir / "roms/GAME.SFC", body + "snes");
  WriteFile(dir / "roms/OTHER.BIN", body + "other");
  auto dat = [&](const std::string& file, const std::string& name, const std::string& bytes) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", test::Crc32(bytes));
    WriteFile(dir / file, "clrmamepro ( name \"" + name +
                              "\" )\ngame ( name \"The [Game]\" rom ( size " +
                              std::to_string(bytes.size()) + " crc " + crc + " ) )\n");
  };
  dat("nes.dat", "Nintendo - Nintendo Entertainment System (Headered)", nes);  // whole bytes
  dat("snes.dat", "Nintendo - Super Nintendo Entertainment System", body + "snes");
  dat("other.dat", "Sony - PlayStation", body + "other");
  // The database names two of the files by their checksum.
  const RunResult checksums = Scan({"-l", "-f", "-ns", "roms"}, dir.path());
  auto checksum_of = [&](const std::string& name) {
    const std::string field = ThirdField(Entry(checksums.output, name));
    return static_cast<uint32_t>(std::stoul(field.substr(11, 8), nullptr, 16));
  };
  std::vector<test::DatabaseEntry> records = {
      {checksum_of("GAME.NES    "), 5, "FROM THE DATABASE"},
      {checksum_of("OTHER.BIN   "), 6, "FROM THE DATABASE"}};
  std::sort(records.begin(), records.end(),
            [](const auto& a, const auto& b) { return a.checksum < b.checksum; });
  WriteFile(dir / "all.db", test::DatabaseFile(records));

  const RunResult run = Scan(
      {"-i", "-db=all.db", "-dat=nes.dat", "-dat=snes.dat", "-dat=other.dat", "roms"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  const std::pair<const char*, const char*> rows[] = {
      {"GAME.NES    ", "NES "},  // the DAT's family in place of the database's Lynx
      {"GAME.SFC    ", "SNES"},
      {"OTHER.BIN   ", "NES "},  // a DAT of another console leaves the database's type
  };
  for (const auto& [name, type] : rows) {
    const std::string entry = Entry(run.output, name);
    EXPECT_EQ(TypeCode(entry), type) << name << "\n" << run.output;
    EXPECT_EQ(Title(entry), Padded("The (Game)")) << name;
  }
  // Lynx is not counted for GAME.NES, SNES not for GAME.SFC.
  EXPECT_NE(run.output.find("NES : 0002   PCE : 0000"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("LYNX: 0000"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("SNES: 0000"), std::string::npos) << run.output;
}

// The fixdat holds the missing games with their roms as the source gave them;
// read back as a DAT it gives exactly those games (the No-Intro names hold
// "&", which it escapes).
TEST(DatAudit, AFixdatReadBackGivesExactlyTheMissingGames) {
  REQUIRE_REAL_DATA();
  struct Row {
    std::vector<std::string> arguments;
    std::string fixdat_name;
  };
  const Row rows[] = {
      {{"-dat=" + kNoIntro, "empty"}, "Nintendo - Super Nintendo Entertainment System (fixdat)"},
      {{"-zip", "-dat=" + kDats + "one.dat", "-dat=" + kDats + "two.dat",
        kRealData + "/archives/zip"},
       "One (fixdat)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fixdat_name);
    TempDir dir;
    fs::create_directory(dir / "empty");
    std::vector<std::string> arguments = row.arguments;
    arguments.insert(arguments.end(), {"-ns", "-missing=missing.txt", "-fixdat=fixdat.dat"});
    ASSERT_EQ(Scan(arguments, dir.path()).status, 0);
    const std::string missing = ReadFile(dir / "missing.txt");
    const RunResult again = Scan({"-dat=fixdat.dat", "-missing=again.txt", "empty"}, dir.path());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(ReadFile(dir / "again.txt"), missing);
    const long games = std::count(missing.begin(), missing.end(), '\n');
    EXPECT_NE(again.output.find("Have 0 of " + std::to_string(games) + " games in " +
                                row.fixdat_name + "\n"),
              std::string::npos)
        << again.output;
  }
}

// Each input that cannot serve ends the run with one clear message and status
// 1 before anything is written.
TEST(DatAudit, BadInputsEndTheRunBeforeAnythingIsWritten) {
  TempDir dir;
  fs::create_directory(dir / "roms");
  WriteFile(dir / "roms/GAME.BIN", std::string("bytes\0held", 10));
  WriteFile(dir / "secret.txt", "SECRET");  // an entity names it: never read
  WriteFile(dir / "good.dat", "game ( name g rom ( crc 1 ) )\n");
  const std::string bomb =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile [\n <!ENTITY a \"aaaaaaaaaaaaaaaa\">\n"
      " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
      " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
      " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n]>\n"
      "<datafile><game name=\"&d;\"/></datafile>\n";
  struct Row {
    std::string what;
    std::string dat;  // written to bad.dat when not empty
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string cannot = "Could not read DAT file bad.dat: ";
  const Row rows[] = {
      {"not XML",
       "<datafile><game name='a'></datafile>",
       {"-dat=bad.dat"},
       cannot + "mismatched tag on line 1\n"},
      {"truncated XML",
       "<datafile>\n<game name='a'>\n<rom crc='1'/>",
       {"-dat=bad.dat"},
       cannot + "no element found on line 3\n"},
      {"an external entity",
       "<!DOCTYPE datafile [<!ENTITY s SYSTEM \"secret.txt\">]>\n"
       "<datafile><game name='&s;'/></datafile>",
       {"-dat=bad.dat"},
       cannot + "the document declares the external entity s (SYSTEM \"secret.txt\"), and nothing "
                "outside the file is ever read on line 1\n"},
      {"an entity bomb",
       bomb,
       {"-dat=bad.dat"},
       cannot + "the entity c expands to more than 4096 bytes on line 5\n"},
      {"a text DAT cut in a game",
       "clrmamepro ( name x )\ngame (\n\tname \"cut\"\n",
       {"-dat=bad.dat"},
       cannot + "the file ends inside the game block begun on line 2\n"},
      {"an empty file", "\n", {"-dat=bad.dat"}, cannot + "the file holds only white space\n"},
      // Read while the workers examine the files already.
      {"a long text DAT cut in its last game",
       FillerGames() + "game (\n\tname \"cut\"\n",
       {"-dat=bad.dat"},
       cannot + "the file ends inside the game block begun on line 200001\n"},
      {"no such DAT", "", {"-dat=none.dat"}, "Could not open DAT file none.dat\n"},
      {"-missing= without -dat=",
       "",
       {"-missing=missing.txt"},
       "The -missing= and -fixdat= options need a -dat= file\n"},
      {"-fixdat= without -dat=",
       "",
       {"-fixdat=fixdat.dat", "-db=good.dat"},
       "The -missing= and -fixdat= options need a -dat= file\n"},
      {"-fixdat= naming the DAT",
       "",
       {"-dat=good.dat", "-fixdat=good.dat"},
       "Output file good.dat is also an input file\n"},
      {"-missing= naming the listing",
       "",
       {"-dat=good.dat", "-missing=out.txt"},
       "Output file out.txt is also another output file\n"},
      {"-missing= over a file of another kind",
       "",
       {"-dat=good.dat", "-missing=roms/GAME.BIN"},
       "Will not overwrite roms/GAME.BIN: it is not a missing list file\n"},
      {"-dat without its value",
       "",
       {"-dat", "good.dat"},
       "The -dat option takes a value: -dat=NAME\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (!row.dat.empty()) WriteFile(dir / "bad.dat", row.dat);
    std::vector<std::string> arguments = {"-out=out.txt", "-compfile=out.cmp"};
    if (row.what.find("-missing=") == std::string::npos) arguments.push_back("-missing=m.txt");
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    arguments.push_back("roms");
    const RunResult run = Scan(arguments, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, row.message);
    for (const char* output : {"out.txt", "out.cmp", "m.txt", "missing.txt", "fixdat.dat"}) {
      EXPECT_FALSE(FileExists(dir / output)) << output;
    }
    EXPECT_EQ(ReadFile(dir / "good.dat"), "game ( name g rom ( crc 1 ) )\n");
  }
}

}  // namespace
}  // namespace vorn

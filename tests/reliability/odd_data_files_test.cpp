// Database files of odd lengths read by every program that reads them (the
// scan and the comparer take their whole records; vornkeep refuses them), and
// comparison data files whose records do not fit their listing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "refdata/comparison_record.h"
#include "refdata/database_record.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"
#include "tools/sample_images.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ComparisonFile;
using test::DatabaseRecordBytes;
using test::ReadFile;
using test::RunProgram;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

// The checksum vornscan gives the sample Game Boy image.
constexpr uint32_t kGameBoyChecksum = 0x97BA851E;

TEST(OddDatabaseSizes, ReadersTakeTheWholeRecordsOrRefuseTheFile) {
  TempDir dir;
  fs::create_directories(dir / "roms");
  sample::WriteGameBoySamples(dir / "roms");
  fs::remove(dir / "roms/POCKETH.GB");
  // Three sorted records, the scanned image's in the middle.
  const std::string three = test::DatabaseFile(
      {{0x10, 6, "FIRST"}, {kGameBoyChecksum, 9, "KNOWN GAME"}, {0xF0000000, 12, "LAST"}});
  struct Case {
    std::string bytes;
    size_t whole_records;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"\x01", 0},
      {three.substr(0, 34), 0},
      {three.substr(0, 35 + 34), 1},  // the known record is cut off
      {three, 3},
      {three + "x", 3},
      {three + three.substr(0, 34), 3},
  };
  WriteFile(dir / "C.CMP", ComparisonFile("C.TXT", {{0, 10, 0x10}}));
  WriteFile(dir / "C.TXT", "0123456789");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes");
    WriteFile(dir / "X.DB", c.bytes);

    RunResult scan =
        RunProgram(VORNSCAN_PROGRAM, {"-l", "-ns", "-db=X.DB", "-dir=roms"}, dir.path());
    EXPECT_EQ(scan.status, 0);
    EXPECT_EQ(scan.output.find("KNOWN GAME") != std::string::npos, c.whole_records >= 2)
        << scan.output;
    EXPECT_EQ(scan.output.find("Checksum=0x97BA851E") != std::string::npos, c.whole_records < 2)
        << scan.output;

    // vornkeep's join and show take a file with a trailing piece for none.
    const bool whole = c.bytes.size() % 35 == 0;
    fs::remove(dir / "SHOWN.TXT");
    fs::remove(dir / "J.DB");
    RunResult show = RunProgram(VORNKEEP_PROGRAM, {"-show=0", "X.DB", "SHOWN.TXT"}, dir.path());
    EXPECT_EQ(show.status, whole ? 0 : 1) << show.output;
    EXPECT_EQ(show.output, whole ? "" : "X.DB is not a database file\n");
    EXPECT_EQ(test::FileExists(dir / "SHOWN.TXT"), whole);
    EXPECT_EQ(ReadFile(dir / "SHOWN.TXT").size(), whole ? 45 * c.whole_records : 0);

    RunResult join = RunProgram(VORNKEEP_PROGRAM, {"-join", "X.DB", "X.DB", "J.DB"}, dir.path());
    EXPECT_EQ(join.status, whole ? 0 : 1) << join.output;
    EXPECT_EQ(join.output, whole ? "" : "X.DB is not a database file\n");
    EXPECT_EQ(ReadFile(dir / "J.DB"), whole ? three.substr(0, 35 * c.whole_records) : "");

    // The collection holds only the first record's checksum.
    RunResult diff = RunProgram(VORNDIFF_PROGRAM, {"-dbfile=X.DB", "C.CMP", "R.TXT"}, dir.path());
    EXPECT_EQ(diff.status, 0);
    EXPECT_EQ(diff.output, "");
    const std::string report = ReadFile(dir / "R.TXT");
    EXPECT_EQ(report.size(), 55 * (c.whole_records > 0 ? c.whole_records - 1 : 0)) << report;
  }
}

TEST(OddDatabaseTitles, ControlBytesInTitlesNeverBreakTheDatabaseReport) {
  TempDir dir;
  WriteFile(dir / "C.TXT", "");
  WriteFile(dir / "C.CMP", ComparisonFile("C.TXT", {}));
  WriteFile(dir / "X.DB", DatabaseRecordBytes(1, 9, std::string("TWO\r\nLINES\x1b[2J\x7f")));
  RunResult diff = RunProgram(VORNDIFF_PROGRAM, {"-dbfile=X.DB", "C.CMP", "R.TXT"}, dir.path());
  EXPECT_EQ(ReadFile(dir / "R.TXT"),
            "Gameboy   |TWO??LINES?[2J?" + std::string(15, ' ') + "|0x00000001|\r\n");
  diff = RunProgram(VORNDIFF_PROGRAM, {"-dbfile=X.DB", "C.CMP"}, dir.path());
  EXPECT_EQ(diff.output, "Gameboy   |TWO??LINES?[2J?" + std::string(15, ' ') + "|0x00000001|\n");
}

TEST(OddComparisonFiles, AHeadThatNamesNoFileIsShownWithoutItsControlBytes) {
  TempDir dir;
  WriteFile(dir / "BAD.CMP", std::string("\x1b[2J\r\nGAME") + std::string(1, '\0') + "records");
  WriteFile(dir / "GOOD.CMP", ComparisonFile("GOOD.TXT", {}));
  WriteFile(dir / "GOOD.TXT", "");
  RunResult result = RunProgram(VORNDIFF_PROGRAM, {"BAD.CMP", "GOOD.CMP", "D.TXT"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, "Could not open file ?[2J??GAME specified in BAD.CMP for reading\n");
}

// Records that do not describe whole entries of the listing, one after
// another, mean the listing is not the one its comparison data file was
// written with: the run says it cannot read the listing and writes nothing,
// whichever side it is on. Entries that follow one another are copied, also
// when the first does not start at 0.
TEST(ComparisonRecordsThatDoNotFitTheListing, EndTheRunBeforeAnythingIsWritten) {
  const std::string listing = "ENTRY ONE\r\nENTRY TWO\r\n";  // 22 bytes
  struct Case {
    const char* what;
    std::vector<ComparisonRecord> records;
    bool fits;
  } cases[] = {
      {"whole entries", {{0, 11, 1}, {11, 22, 2}}, true},
      {"from the second entry on", {{11, 22, 2}}, true},
      {"an empty entry at the end", {{0, 22, 1}, {22, 22, 2}}, true},
      {"runs past the end", {{0, 11, 1}, {11, 40, 2}}, false},
      {"starts at the end", {{0, 22, 1}, {22, 30, 3}}, false},
      {"starts far past it", {{1000, 1010, 4}}, false},
      {"ends before it starts", {{20, 10, 5}}, false},
      {"the last positions", {{0xFFFFFFF0u, 0xFFFFFFFFu, 6}}, false},
      {"a gap before the next", {{0, 10, 1}, {11, 22, 2}}, false},
      {"overlaps the one before", {{0, 11, 1}, {10, 22, 2}}, false},
      {"the same entry twice", {{0, 11, 1}, {0, 11, 2}}, false},
  };
  for (const Case& c : cases) {
    for (bool first : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (first ? ", first side" : ", second side"));
      TempDir dir;
      WriteFile(dir / "ONE.TXT", listing);
      WriteFile(dir / "ONE.CMP", ComparisonFile("ONE.TXT", c.records));
      WriteFile(dir / "TWO.TXT", "");
      WriteFile(dir / "TWO.CMP", ComparisonFile("TWO.TXT", {}));
      const std::vector<std::string> args =
          first ? std::vector<std::string>{"ONE.CMP", "TWO.CMP", "D.TXT"}
                : std::vector<std::string>{"TWO.CMP", "ONE.CMP", "D.TXT"};
      RunResult result = RunProgram(VORNDIFF_PROGRAM, args, dir.path());
      EXPECT_EQ(result.status, c.fits ? 0 : 1);
      EXPECT_EQ(result.output, c.fits ? "" : "Could not read file ONE.TXT\n");
      const std::string written = ReadFile(dir / "D.TXT");
      if (c.fits) {
        EXPECT_NE(written.find("ENTRY TWO\r\n"), std::string::npos) << written;
      } else {
        EXPECT_EQ(written, "");
      }
      EXPECT_FALSE(test::FileExists(dir / "VORNDAT1.TMP"));
      EXPECT_FALSE(test::FileExists(dir / "VORNDAT2.TMP"));
    }
  }
}

// Two collections that vornscan listed, then one listing emptied or cut short
// (an entry cut in the middle of a line): the comparison stops, the report
// holds nothing.
TEST(ComparisonRecordsThatDoNotFitTheListing, AListingCutAfterTheScanIsNotRead) {
  TempDir dir;
  fs::create_directories(dir / "mine");
  fs::create_directories(dir / "other");
  sample::WriteSnesSamples(dir / "mine");
  sample::WriteGameBoySamples(dir / "mine");
  sample::WriteGameBoySamples(dir / "other");
  for (const char* side : {"mine", "other"}) {
    RunResult scan = RunProgram(VORNSCAN_PROGRAM,
                                {"-l", "-f", std::string("-out=") + side + ".txt",
                                 std::string("-compfile=") + side + ".cmp", side},
                                dir.path());
    ASSERT_EQ(scan.status, 0) << scan.output;
  }
  const std::string mine = ReadFile(dir / "mine.txt");
  ASSERT_GT(mine.size(), 300u);
  RunResult whole = RunProgram(VORNDIFF_PROGRAM, {"mine.cmp", "other.cmp", "D.TXT"}, dir.path());
  EXPECT_EQ(whole.status, 0) << whole.output;
  EXPECT_NE(ReadFile(dir / "D.TXT").find("[SNES/"), std::string::npos);
  for (size_t cut : {size_t{0}, size_t{250}}) {
    SCOPED_TRACE(cut);
    WriteFile(dir / "mine.txt", mine.substr(0, cut));
    fs::remove(dir / "D.TXT");
    RunResult r = RunProgram(VORNDIFF_PROGRAM, {"mine.cmp", "other.cmp", "D.TXT"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "Could not read file mine.txt\n");
    EXPECT_EQ(ReadFile(dir / "D.TXT"), "");
  }
}

}  // namespace
}  // namespace vorn

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "refdata/comparison_record.h"
#include "refdata/database_record.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::FileExists;
using test::ReadFile;
using test::RunProgram;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

struct Entry {
  std::string text;  // the entry's lines, CR LF included
  uint32_t checksum;
};

// Writes a listing and its comparison data file, whose head is `head`.
void WriteCollection(const TempDir& dir, const std::string& listing_name,
                     const std::string& comparison_name, const std::string& head,
                     const std::vector<Entry>& entries) {
  std::string listing, comparison = head + std::string(1, '\0');
  for (const Entry& e : entries) {
    ComparisonRecord record{static_cast<uint32_t>(listing.size()),
                            static_cast<uint32_t>(listing.size() + e.text.size()), e.checksum};
    listing += e.text;
    unsigned char bytes[kComparisonRecordSize];
    EncodeComparisonRecord(record, bytes);
    comparison.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  listing += "\r\nExamined 0 files along with 0 files in 0 archives\r\n";
  WriteFile(dir / listing_name, listing);
  WriteFile(dir / comparison_name, comparison);
}

std::string Game(const std::string& name) {
  return name + "      1048576 05-03-97  [UNKN/  /   ] [" + std::string(30, ' ') + "]\r\n" +
         "[                    ] [   /   /   /   /   ]   [Checksum=0x00000000           ]\r\n";
}

RunResult Diff(const TempDir& dir, const std::vector<std::string>& args) {
  return RunProgram(VORNDIFF_PROGRAM, args, dir.path());
}

std::string Heading(const std::string& a, const std::string& b) {
  return "Files in " + a + " that aren't in " + b + " :\r\n";
}

TEST(VornDiffCommandLine, HelpAndMessagesEndWithStatusOne) {
  TempDir dir;
  const std::string help =
      "\nVornDiff by the vorn developers\n-------------------\n\n"
      "Usage: vorndiff [-dbfile=filename] {compfile1} [compfile2] [difffile]\n\n"
      "     -dbfile : Compare a vornscan comparison file with a database file and\n"
      "               display the database records that you don't have\n"
      "   compfile1 : Name of the first data file to compare\n"
      "   compfile2 : Name of the second data file to compare\n"
      "    difffile : Name of the output file to which to write the differences\n\n"
      "Note : The VornScan text file and the associated VornScan comparison data\n"
      "       file must both be located in the current working directory.\n";
  struct Case {
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {{}, help},
      {{"-H"}, help},
      {{"A.DAT", "-?", "B.DAT"}, help},
      {{"A.DAT", "B.DAT"}, "You must specify the two input files and an output file\n"},
      {{"A.DAT", "B.DAT", "D.TXT"}, "Could not open A.DAT (in1) for reading\n"},
      {{"-DBFILE=ALL.DB", "A.DAT"}, "Could not open database file ALL.DB for reading\n"},
  };
  for (const Case& c : cases) {
    RunResult r = Diff(dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, c.output);
  }
  WriteFile(dir / "ALL.DB", "");
  RunResult r = Diff(dir, {"-dbfile=ALL.DB"});
  EXPECT_EQ(r.output, "You must specify an input file along with the database file\n");
  WriteFile(dir / "A.DAT", std::string("A.TXT") + '\0');
  r = Diff(dir, {"A.DAT", "B.DAT", "D.TXT"});
  EXPECT_EQ(r.output, "Could not open B.DAT (in2) for reading\n");
  r = Diff(dir, {"A.DAT", "A.DAT", "D.TXT"});
  EXPECT_EQ(r.output, "Could not open file A.TXT specified in A.DAT for reading\n");
  EXPECT_EQ(r.status, 1);
}

TEST(VornDiffCollections, SectionsHoldEntriesTheOtherSideLacks) {
  TempDir dir;
  // First: v=5 twice (reported, in reverse file order), 3 (shared), 9 (alone).
  WriteCollection(dir, "ONE.TXT", "ONE.DAT", "ONE.TXT",
                  {{Game("A.SMC"), 9}, {Game("B1.SMC"), 5}, {Game("C.SMC"), 3},
                   {Game("B2.SMC"), 5}});
  // Second: 3 twice (shared; neither reported), 1 and 0xFFFFFFFF alone.
  WriteCollection(dir, "TWO.TXT", "TWO.DAT", "TWO.TXT",
                  {{Game("X.SMC"), 0xFFFFFFFF}, {Game("Y.SMC"), 3}, {Game("Z.SMC"), 1},
                   {Game("Y2.SMC"), 3}});
  RunResult r = Diff(dir, {"ONE.DAT", "TWO.DAT", "DIFF.TXT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(ReadFile(dir / "DIFF.TXT"),
            Heading("ONE.TXT", "TWO.TXT") + Game("B2.SMC") + Game("B1.SMC") + Game("A.SMC") +
                "\r\n" + Heading("TWO.TXT", "ONE.TXT") + Game("Z.SMC") + Game("X.SMC"));
  EXPECT_FALSE(FileExists(dir / "VORNDAT1.TMP"));
  EXPECT_FALSE(FileExists(dir / "VORNDAT2.TMP"));
}

TEST(VornDiffCollections, SameCollectionAndEmptySecond) {
  TempDir dir;
  std::vector<Entry> entries = {{Game("A.SMC"), 7}, {Game("B.SMC"), 2}};
  WriteCollection(dir, "L.TXT", "L.DAT", "L.TXT", entries);
  WriteCollection(dir, "E.TXT", "E.DAT", "E.TXT", {});
  Diff(dir, {"L.DAT", "L.DAT", "SAME.TXT"});
  EXPECT_EQ(ReadFile(dir / "SAME.TXT"),
            Heading("L.TXT", "L.TXT") + "\r\n" + Heading("L.TXT", "L.TXT"));
  Diff(dir, {"L.DAT", "E.DAT", "HALF.TXT"});
  EXPECT_EQ(ReadFile(dir / "HALF.TXT"), Heading("L.TXT", "E.TXT") + Game("B.SMC") +
                                            Game("A.SMC") + "\r\n" + Heading("E.TXT", "L.TXT"));
}

TEST(VornDiffCollections, LongHeadsAndDirectoriesInHeads) {
  TempDir dir;
  // A head longer than 15 characters is read whole; only its base name is
  // opened, in the current directory.
  std::string long_name = "a-rather-long-listing-name.txt";
  WriteCollection(dir, long_name, "ONE.DAT", "/somewhere/else/" + long_name,
                  {{Game("A.SMC"), 1}});
  WriteCollection(dir, "TWO.TXT", "TWO.DAT", "TWO.TXT", {{Game("B.SMC"), 2}});
  RunResult r = Diff(dir, {"ONE.DAT", "TWO.DAT", "D.TXT"});
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(ReadFile(dir / "D.TXT"), Heading(long_name, "TWO.TXT") + Game("A.SMC") + "\r\n" +
                                         Heading("TWO.TXT", long_name) + Game("B.SMC"));
}

TEST(VornDiffCollections, EntriesCopiedExactlyAndNeverPastTheListing) {
  TempDir dir;
  // An entry far longer than two lines, and a record pointing past the end.
  std::string big(5000, 'x');
  big += "\r\n";
  WriteCollection(dir, "ONE.TXT", "ONE.DAT", "ONE.TXT", {{big, 4}});
  std::string comparison = ReadFile(dir / "ONE.DAT");
  ComparisonRecord past{100000, 100050, 8};
  unsigned char bytes[kComparisonRecordSize];
  EncodeComparisonRecord(past, bytes);
  comparison.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  comparison += "xyz";  // a trailing piece is no record
  WriteFile(dir / "ONE.DAT", comparison);
  WriteCollection(dir, "TWO.TXT", "TWO.DAT", "TWO.TXT", {});
  Diff(dir, {"ONE.DAT", "TWO.DAT", "D.TXT"});
  EXPECT_EQ(ReadFile(dir / "D.TXT"),
            Heading("ONE.TXT", "TWO.TXT") + big + "\r\n" + Heading("TWO.TXT", "ONE.TXT"));
}

std::string Record(uint32_t checksum, uint8_t type, const std::string& title) {
  DatabaseRecord record;
  record.checksum = checksum;
  record.console_type = type;
  std::string padded = title;
  padded.resize(30, ' ');
  std::copy(padded.begin(), padded.end(), record.title.begin());
  unsigned char bytes[kDatabaseRecordSize];
  EncodeDatabaseRecord(record, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(VornDiffDatabase, ReportsRecordsTheCollectionLacks) {
  TempDir dir;
  WriteFile(dir / "ALL.DB", Record(0x10, 6, "NES GAME") + Record(0x0012ABCD, 12, "SUPER GAME") +
                                Record(0x20000000, 99, "ODD ONE") +
                                Record(0x30000000, 1, std::string(30, 'T')) + "tail");
  WriteCollection(dir, "L.TXT", "L.DAT", "L.TXT",
                  {{Game("A"), 0x10}, {Game("B"), 0x10}, {Game("C"), 0x15}, {Game("D"), 0x30000000}});
  RunResult r = Diff(dir, {"-dbfile=ALL.DB", "L.DAT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "SNES      |SUPER GAME                    |0x0012ABCD|\n"
            "Unknown   |ODD ONE                       |0x20000000|\n");
  EXPECT_FALSE(FileExists(dir / "VORNSCAN.TMP"));

  // An empty collection lacks every record; the report goes to a file.
  WriteCollection(dir, "E.TXT", "E.DAT", "E.TXT", {});
  r = Diff(dir, {"-dbfile=NONE.DB", "-dbfile=ALL.DB", "E.DAT", "MISSING.TXT"});
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(ReadFile(dir / "MISSING.TXT"),
            "NES       |NES GAME                      |0x00000010|\r\n"
            "SNES      |SUPER GAME                    |0x0012ABCD|\r\n"
            "Unknown   |ODD ONE                       |0x20000000|\r\n"
            "Atari 2600|" + std::string(30, 'T') + "|0x30000000|\r\n");

  // A collection holding every checksum gives an empty report.
  WriteCollection(dir, "F.TXT", "F.DAT", "F.TXT",
                  {{Game("A"), 0x30000000}, {Game("B"), 0x20000000}, {Game("C"), 0x0012ABCD},
                   {Game("D"), 0x10}});
  r = Diff(dir, {"-dbfile=ALL.DB", "F.DAT"});
  EXPECT_EQ(r.output, "");
}

}  // namespace
}  // namespace vorn

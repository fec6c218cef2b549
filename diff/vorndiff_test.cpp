// End-to-end runs of vorndiff: the command line, the two comparisons, and
// what the messages show.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/listing_fixtures.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::FileExists;
using test::ReadFile;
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
  std::string listing;
  std::vector<ComparisonRecord> records;
  for (const Entry& e : entries) {
    records.push_back({static_cast<uint32_t>(listing.size()),
                       static_cast<uint32_t>(listing.size() + e.text.size()), e.checksum});
    listing += e.text;
  }
  WriteFile(dir / listing_name, listing + test::kSummaryBlock);
  WriteFile(dir / comparison_name, test::ComparisonFile(head, records));
}

std::string Game(const std::string& name) {
  return test::TwoLineEntry(name, "UNKN", "", "Checksum=0x00000000");
}

RunResult Diff(const TempDir& dir, const std::vector<std::string>& args) {
  return test::RunProgram(VORNDIFF_PROGRAM, args, dir.path());
}

std::string Heading(const std::string& a, const std::string& b) {
  return "Files in " + a + " that aren't in " + b + " :\r\n";
}

// The help screen as the user must see it, byte for byte.
std::string HelpScreen() {
  std::string here = __FILE__;
  return ReadFile(here.substr(0, here.rfind('/')) + "/testdata/help.txt");
}

TEST(VornDiffCommandLine, ScreensAndIncompleteArguments) {
  TempDir dir;
  const std::string help = HelpScreen();
  ASSERT_FALSE(help.empty());
  struct Case {
    std::vector<std::string> args;
    std::string output;
    int status;
  } cases[] = {
      // No argument at all: the help screen stands for the missing ones.
      {{}, help, 1},
      {{"-h"}, help, 0},
      {{"-H"}, help, 0},
      {{"A.DAT", "-?", "B.DAT"}, help, 0},
      {{"--help"}, help, 0},
      {{"A.DAT", "--help", "B.DAT", "D.TXT"}, help, 0},
      {{"--version"}, "vorndiff (vorn) " VORN_VERSION "\n", 0},
      {{"A.DAT", "B.DAT"}, "You must specify the two input files and an output file\n", 1},
      {{"A.DAT", "B.DAT", "D.TXT"}, "Could not open A.DAT (in1) for reading\n", 1},
      {{"-DBFILE=ALL.DB", "A.DAT"}, "Could not open database file ALL.DB for reading\n", 1},
  };
  for (const Case& c : cases) {
    RunResult r = Diff(dir, c.args);
    EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args);
    EXPECT_EQ(r.output, c.output) << testing::PrintToString(c.args);
  }
  EXPECT_FALSE(FileExists(dir / "D.TXT"));
}

TEST(VornDiffCommandLine, MessagesOfTheFilesEndWithStatusOne) {
  TempDir dir;
  WriteFile(dir / "ALL.DB", "");
  WriteFile(dir / "A.DAT", test::ComparisonFile("A.TXT", {}));
  fs::create_directory(dir / "FOLDER.DAT");  // opens, but cannot be read
  struct Case {
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {{"-dbfile=ALL.DB"}, "You must specify an input file along with the database file\n"},
      {{"-dbfile=ALL.DB", "B.DAT"}, "Could not open B.DAT (in1) for reading\n"},
      {{"-dbfile=ALL.DB", "A.DAT", "no/such/R.TXT"},
       "Could not open output file no/such/R.TXT for writing\n"},
      {{"A.DAT", "B.DAT", "D.TXT"}, "Could not open B.DAT (in2) for reading\n"},
      {{"A.DAT", "A.DAT", "no/such/D.TXT"}, "Could not open no/such/D.TXT (diff) for writing\n"},
      {{"A.DAT", "A.DAT", "D.TXT"}, "Could not open file A.TXT specified in A.DAT for reading\n"},
      {{"-dbfile=ALL.DB", "FOLDER.DAT"}, "Could not read file FOLDER.DAT\n"},
  };
  for (const Case& c : cases) {
    RunResult r = Diff(dir, c.args);
    EXPECT_EQ(r.status, 1) << testing::PrintToString(c.args);
    EXPECT_EQ(r.output, c.output) << testing::PrintToString(c.args);
    EXPECT_FALSE(test::FileExists(dir / "VORNSCAN.TMP")) << testing::PrintToString(c.args);
  }
}

// Every message that prints a name shows its control bytes (C0, DEL and C1,
// raw or as UTF-8) as "?": a name can hold a terminal's escape sequence.
TEST(VornDiffCommandLine, NamesInMessagesShowNoControlBytes) {
  TempDir dir;
  const std::string evil = "E\x1b[2J\r\n\x7f\x9b\xc2\x9b";
  const std::string shown = "E?[2J?????";
  WriteFile(dir / "ALL.DB", test::DatabaseFile({{0x10, 6, "NES GAME"}}));
  WriteFile(dir / (evil + ".DB"), "");
  WriteFile(dir / "A.DAT", test::ComparisonFile("A.TXT", {}));
  WriteFile(dir / "A.TXT", "");
  WriteFile(dir / (evil + ".DAT"), test::ComparisonFile(evil + ".TXT", {}));
  fs::create_symlink("/dev/full", dir / (evil + ".FULL"));
  struct Case {
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {{evil + ".CMP", "A.DAT", "D.TXT"}, "Could not open " + shown + ".CMP (in1) for reading\n"},
      {{"A.DAT", evil + ".CMP", "D.TXT"}, "Could not open " + shown + ".CMP (in2) for reading\n"},
      {{"A.DAT", "A.DAT", evil + "/D.TXT"},
       "Could not open " + shown + "/D.TXT (diff) for writing\n"},
      {{"-dbfile=" + evil + ".NO"}, "Could not open database file " + shown + ".NO for reading\n"},
      {{"-dbfile=ALL.DB", evil + ".CMP"}, "Could not open " + shown + ".CMP (in1) for reading\n"},
      {{"-dbfile=ALL.DB", "A.DAT", evil + "/R.TXT"},
       "Could not open output file " + shown + "/R.TXT for writing\n"},
      {{evil + ".DAT", "A.DAT", "D.TXT"},
       "Could not open file " + shown + ".TXT specified in " + shown + ".DAT for reading\n"},
      {{"-dbfile=ALL.DB", "A.DAT", evil + ".FULL"}, "Could not write file " + shown + ".FULL\n"},
      {{"-dbfile=" + evil + ".DB", "A.DAT", evil + ".DB"},
       "Output file " + shown + ".DB is also an input file\n"},
  };
  for (const Case& c : cases) {
    RunResult r = Diff(dir, c.args);
    EXPECT_EQ(r.status, 1) << testing::PrintToString(c.args);
    EXPECT_EQ(r.output, c.output) << testing::PrintToString(c.args);
  }
}

TEST(VornDiffCollections, SectionsHoldEntriesTheOtherSideLacks) {
  TempDir dir;
  // First: v=5 twice (reported, in reverse file order), 3 (shared), 9 (alone).
  WriteCollection(
      dir, "ONE.TXT", "ONE.DAT", "ONE.TXT",
      {{Game("A.SMC"), 9}, {Game("B1.SMC"), 5}, {Game("C.SMC"), 3}, {Game("B2.SMC"), 5}});
  // Second: 3 twice (shared; neither reported), 1 and 0xFFFFFFFF alone.
  WriteCollection(
      dir, "TWO.TXT", "TWO.DAT", "TWO.TXT",
      {{Game("X.SMC"), 0xFFFFFFFF}, {Game("Y.SMC"), 3}, {Game("Z.SMC"), 1}, {Game("Y2.SMC"), 3}});
  RunResult r = Diff(dir, {"ONE.DAT", "TWO.DAT", "DIFF.TXT"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(ReadFile(dir / "DIFF.TXT"),
            Heading("ONE.TXT", "TWO.TXT") + Game("B2.SMC") + Game("B1.SMC") + Game("A.SMC") +
                "\r\n" + Heading("TWO.TXT", "ONE.TXT") + Game("Z.SMC") + Game("X.SMC"));
  EXPECT_FALSE(FileExists(dir / "VORNDAT1.TMP"));
  EXPECT_FALSE(FileExists(dir / "VORNDAT2.TMP"));
}

// The headings show the listing names as a listing shows names: a byte below
// 0x20 and 0x7F as "?" (a terminal's escape sequence in a head cannot reach
// the screen that shows the difference file); the bytes of a UTF-8 name stay.
TEST(VornDiffCollections, HeadingsShowNoControlBytesOfTheListingNames) {
  TempDir dir;
  const std::string evil = "L\x1b]0;owned\x07\r\n\x7f.TXT";
  const std::string shown = "L?]0;owned????.TXT";
  const std::string accented = "caf\xc3\xa9.TXT";
  WriteCollection(dir, evil, "ONE.DAT", evil, {{Game("A.SMC"), 1}});
  WriteCollection(dir, accented, "TWO.DAT", accented, {{Game("B.SMC"), 2}});
  RunResult r = Diff(dir, {"ONE.DAT", "TWO.DAT", "D.TXT"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ReadFile(dir / "D.TXT"), Heading(shown, accented) + Game("A.SMC") + "\r\n" +
                                         Heading(accented, shown) + Game("B.SMC"));
}

TEST(VornDiffCollections, SameCollectionAndEmptySecond) {
  TempDir dir;
  std::vector<Entry> entries = {{Game("A.SMC"), 7}, {Game("B.SMC"), 2}};
  WriteCollection(dir, "L.TXT", "L.DAT", "L.TXT", entries);
  WriteCollection(dir, "E.TXT", "E.DAT", "E.TXT", {});
  EXPECT_EQ(Diff(dir, {"L.DAT", "L.DAT", "SAME.TXT"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "SAME.TXT"),
            Heading("L.TXT", "L.TXT") + "\r\n" + Heading("L.TXT", "L.TXT"));
  EXPECT_EQ(Diff(dir, {"L.DAT", "E.DAT", "HALF.TXT"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "HALF.TXT"), Heading("L.TXT", "E.TXT") + Game("B.SMC") + Game("A.SMC") +
                                            "\r\n" + Heading("E.TXT", "L.TXT"));
}

TEST(VornDiffCollections, LongHeadsAndDirectoriesInHeads) {
  TempDir dir;
  // A head longer than 15 characters is read whole; only its base name is
  // opened, in the current directory.
  std::string long_name = "a-rather-long-listing-name.txt";
  WriteCollection(dir, long_name, "ONE.DAT", "/somewhere/else/" + long_name, {{Game("A.SMC"), 1}});
  WriteCollection(dir, "TWO.TXT", "TWO.DAT", "TWO.TXT", {{Game("B.SMC"), 2}});
  RunResult r = Diff(dir, {"ONE.DAT", "TWO.DAT", "D.TXT"});
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(ReadFile(dir / "D.TXT"), Heading(long_name, "TWO.TXT") + Game("A.SMC") + "\r\n" +
                                         Heading("TWO.TXT", long_name) + Game("B.SMC"));
}

// The scratch record keeps an entry's length in 16 bits; entries of 64 KiB
// and more are copied whole all the same, as are the ones just below.
TEST(VornDiffCollections, EntriesOfSixtyFourKibibytesAndMoreAreCopiedWhole) {
  TempDir dir;
  auto entry = [](char fill, size_t length) { return std::string(length - 2, fill) + "\r\n"; };
  const std::string shorter = entry('a', 0xFFFF), exact = entry('b', 0x10000),
                    longer = entry('c', 0x10000 + 1000), huge = entry('d', 3 * 0x10000 + 7);
  WriteCollection(dir, "ONE.TXT", "ONE.DAT", "ONE.TXT",
                  {{huge, 4}, {Game("A.SMC"), 5}, {longer, 3}, {exact, 2}, {shorter, 1}});
  WriteCollection(dir, "TWO.TXT", "TWO.DAT", "TWO.TXT", {{Game("A.SMC"), 5}});
  RunResult r = Diff(dir, {"ONE.DAT", "TWO.DAT", "D.TXT"});
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string expected = Heading("ONE.TXT", "TWO.TXT") + shorter + exact + longer + huge +
                               "\r\n" + Heading("TWO.TXT", "ONE.TXT");
  const std::string got = ReadFile(dir / "D.TXT");
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
}

TEST(VornDiffCollections, EntriesCopiedExactlyAndATrailingPieceIsNoRecord) {
  TempDir dir;
  // An entry far longer than two lines. (Records past the end of the listing
  // are in tests/reliability/odd_data_files_test.cpp.)
  std::string big(5000, 'x');
  big += "\r\n";
  WriteCollection(dir, "ONE.TXT", "ONE.DAT", "ONE.TXT", {{big, 4}});
  std::string comparison = ReadFile(dir / "ONE.DAT");
  comparison += "xyz";  // a trailing piece is no record
  WriteFile(dir / "ONE.DAT", comparison);
  WriteCollection(dir, "TWO.TXT", "TWO.DAT", "TWO.TXT", {});
  Diff(dir, {"ONE.DAT", "TWO.DAT", "D.TXT"});
  EXPECT_EQ(ReadFile(dir / "D.TXT"),
            Heading("ONE.TXT", "TWO.TXT") + big + "\r\n" + Heading("TWO.TXT", "ONE.TXT"));
}

// The listing that a head names must be a regular file: a FIFO of that name
// would hang the run, a folder would end it without a word.
TEST(VornDiffCollections, AListingNamedInAHeadIsOpenedOnlyAsARegularFile) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "FIFO.TXT").c_str(), 0600), 0);
  fs::create_directory(dir / "FOLDER.TXT");
  WriteCollection(dir, "TWO.TXT", "TWO.DAT", "TWO.TXT", {{Game("B.SMC"), 2}});
  for (const std::string name : {"FIFO.TXT", "FOLDER.TXT", "..", "."}) {
    WriteFile(dir / "ONE.DAT", test::ComparisonFile(name, {{0, 10, 1}}));
    for (const auto& args : {std::vector<std::string>{"ONE.DAT", "TWO.DAT", "D.TXT"},
                             std::vector<std::string>{"TWO.DAT", "ONE.DAT", "D.TXT"}}) {
      // A run that waits for a writer of the FIFO is let go after a while, so
      // that the fault shows as a failure rather than a hang. (A sound run
      // never opens the FIFO, so a late release cannot change its result.)
      std::atomic<bool> done = false;
      std::thread release([&] {
        if (test::WaitUntil([&] { return done.load(); }, std::chrono::seconds(3))) return;
        int fd = open((dir / "FIFO.TXT").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
      });
      RunResult r = Diff(dir, args);
      done = true;
      release.join();
      EXPECT_EQ(r.status, 1) << name;
      EXPECT_EQ(r.output, "Could not open file " + name + " specified in ONE.DAT for reading\n");
      EXPECT_FALSE(FileExists(dir / "VORNDAT1.TMP"));
    }
  }
}

TEST(VornDiffDatabase, ReportsRecordsTheCollectionLacks) {
  TempDir dir;
  WriteFile(dir / "ALL.DB", test::DatabaseFile({{0x10, 6, "NES GAME"},
                                                {0x0012ABCD, 12, "SUPER GAME"},
                                                {0x20000000, 99, "ODD ONE"},
                                                {0x30000000, 1, std::string(30, 'T')}}) +
                                "tail");
  WriteCollection(
      dir, "L.TXT", "L.DAT", "L.TXT",
      {{Game("A"), 0x10}, {Game("B"), 0x10}, {Game("C"), 0x15}, {Game("D"), 0x30000000}});
  RunResult r = Diff(dir, {"-dbfile=ALL.DB", "L.DAT"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output,
            "SNES      |SUPER GAME                    |0x0012ABCD|\n"
            "Unknown   |ODD ONE                       |0x20000000|\n");
  EXPECT_FALSE(FileExists(dir / "VORNSCAN.TMP"));

  // An empty collection lacks every record; the report goes to a file.
  WriteCollection(dir, "E.TXT", "E.DAT", "E.TXT", {});
  r = Diff(dir, {"-dbfile=NONE.DB", "-dbfile=ALL.DB", "E.DAT", "MISSING.TXT"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(ReadFile(dir / "MISSING.TXT"),
            "NES       |NES GAME                      |0x00000010|\r\n"
            "SNES      |SUPER GAME                    |0x0012ABCD|\r\n"
            "Unknown   |ODD ONE                       |0x20000000|\r\n"
            "Atari 2600|" +
                std::string(30, 'T') + "|0x30000000|\r\n");

  // A collection holding every checksum gives an empty report.
  WriteCollection(dir, "F.TXT", "F.DAT", "F.TXT",
                  {{Game("A"), 0x30000000},
                   {Game("B"), 0x20000000},
                   {Game("C"), 0x0012ABCD},
                   {Game("D"), 0x10}});
  r = Diff(dir, {"-dbfile=ALL.DB", "F.DAT"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "");
}

}  // namespace
}  // namespace vorn

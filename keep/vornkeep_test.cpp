// End-to-end tests: the built vornkeep run in a private folder on small
// hand-made listings and database files.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/listing_fixtures.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"

#ifdef VORNSCAN_PROGRAM
#include "tools/sample_images.h"
#endif

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::DatabaseFile;
using test::DatabaseRecordBytes;
using test::Entry;
using test::FileExists;
using test::ReadFile;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

// GoogleTest builds a new fixture for each test, so every test starts with the same three inputs
// in its own folder, and nothing one test writes can reach another.
class VornKeep : public ::testing::Test {
 protected:
  void SetUp() override {
    // The checksums stand in descending order, 0x20 before 0x10, so a conversion that kept the
    // listing's order would not match the sorted database expected of it.
    WriteFile(dir / "LIST.TXT",
              Entry("SNES", "SECOND", 0x20) + Entry("SGEN", "FIRST", 0x10) + test::kSummaryBlock);
    // Both databases are sorted by checksum and both hold checksum 5, with different console
    // numbers and titles, so a join shows which input's record survives.
    WriteFile(dir / "A.DB", DatabaseFile({{1, 12, "A ONE"}, {5, 11, "A FIVE"}, {9, 5, "A NINE"}}));
    WriteFile(dir / "B.DB", DatabaseFile({{2, 12, "B TWO"}, {5, 12, "B FIVE"}, {10, 3, "B TEN"}}));
  }

  RunResult Run(const std::vector<std::string>& arguments) {
    return test::RunProgram(VORNKEEP_PROGRAM, arguments, dir.path());
  }

  TempDir dir;
};

// The six records of A.DB and B.DB merge into five in ascending checksum order: checksum 5 appears
// once, with the console number and title of A.DB, the first input named.
const std::string kJoined = DatabaseFile(
    {{1, 12, "A ONE"}, {2, 12, "B TWO"}, {5, 11, "A FIVE"}, {9, 5, "A NINE"}, {10, 3, "B TEN"}});

// Help must come up for an empty command line and wherever its option stands, even after names and
// other options. All runs share one folder, so the files checked at the end come from the one case
// with -outdb=.
TEST_F(VornKeep, HelpScreenEndsTheRunWithStatusZero) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                    {"-h"},
                                                    {"-?"},
                                                    {"-join", "A.DB", "-H"},
                                                    {"-outdb=X.DB", "-h", "-outdb=Y.DB"},
                                                    {"--help"},
                                                    {"--HELP", "-show=0", "A.DB"}}) {
    RunResult run = Run(arguments);
    EXPECT_EQ(run.status, 0);
    // Searching backwards from position 0 can match only there, so this tests for a prefix.
    EXPECT_EQ(run.output.rfind("\nVornKeep by ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("\n-----------------\nTakes an output file from vornscan"),
              std::string::npos);
    EXPECT_TRUE(run.output.ends_with(" outfile : Specify the name of the output file.\n"));
  }
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, {"A.DB", "--version", "-h"}}) {
    RunResult run = Run(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "vornkeep (vorn) 1.1.0\n");
  }
  // -outdb= creates its file at once, before the help option is met.
  EXPECT_EQ(ReadFile(dir / "X.DB"), "");
  EXPECT_TRUE(FileExists(dir / "X.DB"));
  // -outdb=Y.DB follows -h, and the run has ended by the time it would be reached.
  EXPECT_FALSE(FileExists(dir / "Y.DB"));
}

// Each case expects its message on standard output, byte for byte. The cases share one folder, so
// one that damaged an input would also upset later ones.
TEST_F(VornKeep, ErrorsPrintOneMessageAndEndWithStatusOne) {
  WriteFile(dir / "PLAIN.TXT", Entry("SNES", "NAMED", "SUPER GAME"));
  const std::string entry = Entry("SNES", "ONE LINE", 7);
  // Cutting just after the first line feed leaves the entry's first line whole, line end included,
  // with the summary where the second line should be.
  WriteFile(dir / "ONELINE.TXT", entry.substr(0, entry.find('\n') + 1) + test::kSummaryBlock);
  const std::string two_line = "You must use a 2-line cart listing for database conversion\n";
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"-join", "A.DB", "B.DB"},
       "You must specify two input files and an output file for\njoining databases\n"},
      {{"-join", "NONE.DB", "B.DB", "OUT.DB"},
       "Could not open input file 1: NONE.DB for reading\n"},
      {{"-join", "A.DB", "NONE.DB", "OUT.DB"},
       "Could not open input file 2: NONE.DB for reading\n"},
      {{"-join", "A.DB", "B.DB", "NODIR/OUT.DB"},
       "Could not open output file: NODIR/OUT.DB for writing\n"},
      {{"-show=13", "A.DB"}, "Invalid game type 13\n"},
      {{"-show=-1", "A.DB"}, "Invalid game type -1\n"},
      {{"-show= 99999999999", "A.DB"}, "Invalid game type 99999999999\n"},
      {{"-show=0"}, "You must specify a database file\n"},
      {{"-show=0", "NONE.DB"}, "Could not open input file 1: NONE.DB for reading\n"},
      {{"-show=0", "A.DB", "NODIR/OUT.TXT"},
       "Could not open output file: NODIR/OUT.TXT for writing\n"},
      {{"LIST.TXT"},
       "For vornscan text to database conversion, you must specify\n"
       "an input text file name and an output file name\n"},
      {{"NONE.TXT", "OUT.DB"}, "Could not open input file 1: NONE.TXT for reading\n"},
      {{"LIST.TXT", "NODIR/OUT.DB"}, "Could not open output file: NODIR/OUT.DB for writing\n"},
      {{"-outdb=NODIR/X.DB", "A.DB"}, "Could not open db output file NODIR/X.DB for writing\n"},
      {{"PLAIN.TXT", "OUT.DB"},
       "SUPER GAME" + std::string(20, ' ') +
           "\nYou must use an input file that has checksum values in it\n"},
      {{"ONELINE.TXT", "OUT.DB"}, two_line},
      // Naming an input as the output would empty it before it is read.
      {{"-join", "A.DB", "B.DB", "./B.DB"}, "Output file ./B.DB is also an input file\n"},
      {{"LIST.TXT", "LIST.TXT"}, "Output file LIST.TXT is also an input file\n"},
      {{"-show=0", "-outdb=A.DB", "A.DB"}, "Output file A.DB is also an input file\n"},
      {{"-outdb=B.DB", "-join", "A.DB", "B.DB", "OUT.DB"},
       "Output file B.DB is also an input file\n"},
      // A write that fails is never reported as success.
      {{"LIST.TXT", "/dev/full"}, "Could not write file /dev/full\n"},
      {{"-join", "A.DB", "B.DB", "/dev/full"}, "Could not write file /dev/full\n"},
      {{"-show=0", "A.DB", "/dev/full"}, "Could not write file /dev/full\n"},
      {{"-show=0", "-outdb=/dev/full", "A.DB", "SHOWN.TXT"}, "Could not write file /dev/full\n"},
  };
  for (const auto& c : cases) {
    // The trace names a failing case by its first two arguments; the size is tested because some
    // cases, such as -show=0 alone, have no second one.
    SCOPED_TRACE(c.arguments[0] + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
    RunResult run = Run(c.arguments);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.status, 1);
  }
  // A record takes 35 bytes (4 of checksum, 1 of console number, 30 of title), so three make 105.
  // Any other size means that a refused case wrote to its input.
  EXPECT_EQ(ReadFile(dir / "A.DB").size(), 3u * 35);
  EXPECT_EQ(ReadFile(dir / "B.DB").size(), 3u * 35);
  EXPECT_EQ(ReadFile(dir / "LIST.TXT").size(), 2u * 2 * 81 + test::kSummaryBlock.size());
}

// The type codes turn into console numbers, SNES into 12 and SGEN into 11. The third name is given
// to show that a conversion takes just two.
TEST_F(VornKeep, ConvertsAListingIntoADatabase) {
  RunResult run = Run({"LIST.TXT", "OUT.DB", "UNUSED.DB"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ReadFile(dir / "OUT.DB"), DatabaseFile({{0x10, 11, "FIRST"}, {0x20, 12, "SECOND"}}));
  EXPECT_FALSE(FileExists(dir / "UNUSED.DB"));  // the third name is not used here
}

// With both modes given, the names are read as a join's two inputs and its output. The extraction
// file is still created but stays empty.
TEST_F(VornKeep, JoinWinsOverShowAndIgnoresAFourthName) {
  RunResult run =
      Run({"-JOIN", "-Show=5", "-outdb=EMPTY.DB", "A.DB", "B.DB", "OUT.DB", "FOURTH.DB"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ReadFile(dir / "OUT.DB"), kJoined);
  EXPECT_TRUE(FileExists(dir / "EMPTY.DB"));
  EXPECT_EQ(ReadFile(dir / "EMPTY.DB"), "");
  EXPECT_FALSE(FileExists(dir / "FOURTH.DB"));
}

TEST_F(VornKeep, ShowsToTheScreenOrAFileAndExtracts) {
  // The character between the first two bars is the console number added to the character 0: 12
  // gives <, 11 gives ; and 5 gives 5.
  const std::string all = test::Padded("A ONE", 30) + "|<|0x00000001|\n" +
                          test::Padded("A FIVE", 30) + "|;|0x00000005|\n" +
                          test::Padded("A NINE", 30) + "|5|0x00000009|\n";
  RunResult run = Run({"-show=0", "A.DB"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, all);

  // The number may follow a space, a tab and a plus sign and still means 11. Of the two -outdb=
  // options the later one receives the extracted records.
  run = Run({"-outdb=FIRST.DB", "-SHOW= \t+11", "-OutDB=GEN.DB", "A.DB", "GEN.TXT", "UNUSED"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ReadFile(dir / "GEN.TXT"), test::Padded("A FIVE", 30) + "|;|0x00000005|\n");
  EXPECT_EQ(ReadFile(dir / "GEN.DB"), DatabaseRecordBytes(5, 11, "A FIVE"));
  EXPECT_TRUE(FileExists(dir / "FIRST.DB"));  // replaced by GEN.DB, left empty
  EXPECT_EQ(ReadFile(dir / "FIRST.DB"), "");
  EXPECT_FALSE(FileExists(dir / "UNUSED"));
}

// No file the run creates may be one it reads, and the extraction file may
// not be the mode's output, whatever name or link leads there; the check
// comes before any file is created.
TEST_F(VornKeep, OutputsThatAreInputsOrEachOtherAreRefusedBeforeAnythingIsCreated) {
  fs::create_symlink("A.DB", dir / "A_LINK.DB");
  // A hard link is a second name of equal standing, with no target to follow, so comparing
  // resolved paths would miss it; the identity of the file itself gives it away.
  fs::create_hard_link(dir / "B.DB", dir / "B_HARD.DB");
  fs::create_symlink("NEW.DB", dir / "TO_NEW.DB");  // dangling: NEW.DB is not there yet
  // One case has -h after the clashing -outdb= and still expects the refusal, so the check comes
  // ahead of the help screen as well.
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"-join", "A.DB", "B.DB", "A_LINK.DB"}, "Output file A_LINK.DB is also an input file\n"},
      {{"-join", "A.DB", "B.DB", "B_HARD.DB"}, "Output file B_HARD.DB is also an input file\n"},
      {{"-outdb=A_LINK.DB", "-show=0", "A.DB"}, "Output file A_LINK.DB is also an input file\n"},
      {{"-outdb=B_HARD.DB", "-h", "-join", "A.DB", "B.DB"},
       "Output file B_HARD.DB is also an input file\n"},
      {{"LIST.TXT", "./LIST.TXT"}, "Output file ./LIST.TXT is also an input file\n"},
      {{"-show=0", "A.DB", "A_LINK.DB"}, "Output file A_LINK.DB is also an input file\n"},
      {{"-show=0", "-outdb=NEW.DB", "A.DB", "NEW.DB"},
       "Output file NEW.DB is also another output file\n"},
      {{"-show=0", "-outdb=TO_NEW.DB", "A.DB", "NEW.DB"},
       "Output file NEW.DB is also another output file\n"},
      {{"-outdb=NEW.DB", "-join", "A.DB", "B.DB", "TO_NEW.DB"},
       "Output file TO_NEW.DB is also another output file\n"},
      {{"-outdb=NEW.DB", "LIST.TXT", "./NEW.DB"},
       "Output file ./NEW.DB is also another output file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    RunResult run = Run(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, c.output);
    // Besides showing that nothing was created, this keeps the later cases valid: TO_NEW.DB must
    // still dangle when they run, since they test outputs that do not exist yet.
    EXPECT_FALSE(FileExists(dir / "NEW.DB"));
  }
  EXPECT_EQ(ReadFile(dir / "A.DB").size(), 3u * 35);
  EXPECT_EQ(ReadFile(dir / "B.DB").size(), 3u * 35);
  EXPECT_EQ(ReadFile(dir / "LIST.TXT").size(), 2u * 2 * 81 + test::kSummaryBlock.size());

  // An -outdb= that a later one replaces is only emptied, and may be the
  // output.
  RunResult run = Run({"-outdb=NEW.DB", "-outdb=X.DB", "-show=0", "A.DB", "NEW.DB"});
  EXPECT_EQ(run.status, 0) << run.output;
  // Each row is 45 bytes: 30 of title, three bars, the type character, ten characters of checksum
  // and a line feed.
  EXPECT_EQ(ReadFile(dir / "NEW.DB").size(), 3u * 45);
  EXPECT_EQ(ReadFile(dir / "X.DB"), ReadFile(dir / "A.DB"));
}

// Every message that names a file, and the third field a conversion stops
// at, shows control bytes (C0, DEL and C1, raw or as UTF-8) as "?".
TEST_F(VornKeep, MessagesShowNoControlBytes) {
  const std::string odd = "x\x1b[2J\x7f\x9b\xc2\x9b\r\xc3\xa9";
  // ESC, DEL, the lone 9B, the pair C2 9B and the carriage return give one question mark each, so
  // the pair shrinks to a single character. C3 A9 is an ordinary letter in UTF-8 and stays.
  const std::string shown = "x?[2J????\xc3\xa9";
  fs::create_symlink("A.DB", dir / ("in" + odd));
  // A folder can be opened but not read, which brings out the message for a failed read instead of
  // the one for a failed open.
  fs::create_directory(dir / ("folder" + odd));
  // Writes to the Linux device /dev/full fail for lack of space; the link gives it a name with
  // control bytes in it.
  if (FileExists("/dev/full")) fs::create_symlink("/dev/full", dir / ("full" + odd));
  WriteFile(dir / "TITLED.TXT", Entry("SNES", "NAMED", "SUPER\x1b[2J GAME\x9b"));
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"-join", "no" + odd, "B.DB", "OUT.DB"},
       "Could not open input file 1: no" + shown + " for reading\n"},
      {{"-join", "A.DB", "no" + odd, "OUT.DB"},
       "Could not open input file 2: no" + shown + " for reading\n"},
      {{"-join", "A.DB", "B.DB", "no" + odd + "/OUT.DB"},
       "Could not open output file: no" + shown + "/OUT.DB for writing\n"},
      {{"-outdb=no" + odd + "/X.DB", "A.DB"},
       "Could not open db output file no" + shown + "/X.DB for writing\n"},
      {{"-show=0", "A.DB", "in" + odd}, "Output file in" + shown + " is also an input file\n"},
      {{"-show=0", "-outdb=out" + odd, "A.DB", "out" + odd},
       "Output file out" + shown + " is also another output file\n"},
      {{"-show=0", "folder" + odd}, "Could not read input file 1: folder" + shown + "\n"},
      {{"-show=0", "A.DB", "full" + odd}, "Could not write file full" + shown + "\n"},
      {{"TITLED.TXT", "OUT.DB"},
       "SUPER?[2J GAME?" + std::string(15, ' ') +
           "\nYou must use an input file that has checksum values in it\n"},
  };
  for (const auto& c : cases) {
    // Only the case that writes through the link to /dev/full has this word in its message, and
    // that link is missing where the device is.
    if (c.output.find("full") != std::string::npos && !FileExists("/dev/full")) continue;
    SCOPED_TRACE(c.output);
    RunResult run = Run(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, c.output);
  }
}

// Standard output that cannot take the shown text is a failure; a closed one
// is the null device, so that no file the run opens takes its place.
TEST_F(VornKeep, StandardOutputFullOrClosed) {
  if (FileExists("/dev/full")) {
    RunResult run = test::RunProgramWithStandardOutput(VORNKEEP_PROGRAM, {"-show=0", "A.DB"},
                                                       dir.path(), "/dev/full");
    EXPECT_EQ(run.status, 1);
    // Here the message goes to standard error, as standard output is the very thing that failed.
    EXPECT_EQ(run.errors, "Could not write standard output\n");
  }
  // On POSIX systems a newly opened file takes the lowest free descriptor, so with standard output
  // closed X.DB could receive the shown rows too. Its equality with A.DB rules that out.
  RunResult run = test::RunProgramWithStandardOutput(
      VORNKEEP_PROGRAM, {"-show=0", "-outdb=X.DB", "A.DB"}, dir.path(), "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir / "X.DB"), ReadFile(dir / "A.DB"));
  // A join with one name fails and prints its usage message, which would land in Y.DB if that file
  // had taken the place of standard output.
  run = test::RunProgramWithStandardOutput(VORNKEEP_PROGRAM, {"-outdb=Y.DB", "-join", "A.DB"},
                                           dir.path(), "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile(dir / "Y.DB"), "");
}

// A listing written by the scanner with checksums converts into a database
// with which the scanner then names the same images.
TEST_F(VornKeep, DatabaseOfAScannerListingNamesTheScannedImages) {
#ifndef VORNSCAN_PROGRAM
  GTEST_SKIP() << "vornscan is not built";
#else
  test::TempDir roms;
  sample::WriteSnesSamples(roms.path());
  sample::WriteGenesisSamples(roms.path());
  sample::WriteGameBoySamples(roms.path());
  RunResult scan = test::RunProgram(
      VORNSCAN_PROGRAM, {"-l", "-f", "-dir=" + roms.path(), "-out=SCAN.TXT"}, dir.path());
  ASSERT_EQ(scan.status, 0) << scan.output;
  RunResult convert = Run({"SCAN.TXT", "SCAN.DB"});
  ASSERT_EQ(convert.status, 0) << convert.output;
  ASSERT_GT(ReadFile(dir / "SCAN.DB").size(), 0u);
  // Whole records only: the loop below steps by 35 and reads at offsets up to 34 without checking
  // the end again.
  ASSERT_EQ(ReadFile(dir / "SCAN.DB").size() % 35, 0u);

  RunResult named =
      test::RunProgram(VORNSCAN_PROGRAM, {"-l", "-dir=" + roms.path(), "-db=SCAN.DB"}, dir.path());
  ASSERT_EQ(named.status, 0) << named.output;
  // The title of every decoded image's record now stands in the third field
  // of its entry, where the checksum text stood before. (Unknown files keep
  // their checksum text there.)
  std::string database = ReadFile(dir / "SCAN.DB");
  int decoded = 0;
  for (size_t at = 0; at < database.size(); at += 35) {
    // Byte 4 of a record is its console number. Records outside 1 to 12, such as unknown files
    // with 99, keep their checksum text and are passed over.
    if (database[at + 4] < 1 || database[at + 4] > 12) continue;
    ++decoded;
    std::string title = database.substr(at + 5, 30);
    // The brackets and the three spaces tie the match to the third field, so the same title in an
    // entry's first line does not count.
    EXPECT_NE(named.output.find("]   [" + title + "]"), std::string::npos) << title;
  }
  // Without a lower bound the loop would pass by skipping every record.
  EXPECT_GE(decoded, 5);
#endif
}

}  // namespace
}  // namespace vorn

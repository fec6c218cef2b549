// End-to-end runs of the built vornsift on small listings.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/listing_fixtures.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::FileExists;
using test::ReadFile;
using test::RunProgram;
using test::TempDir;
using test::TwoLineEntry;
using test::WriteFile;

// The usage text, as the golden file beside the tests holds it.
std::string Usage() {
  const std::string here = __FILE__;
  return ReadFile(here.substr(0, here.rfind('/')) + "/testdata/usage.txt");
}

const std::string kMario = TwoLineEntry("MARIO.SMC", "SNES", "SUPER MARIO WORLD");
const std::string kMario2 = TwoLineEntry("MARIO2.SMC", "SNES", "SUPER MARIO WORLD");
const std::string kZelda = TwoLineEntry("ZELDA.SMC", "SNES", "ZELDA 3");
const std::string kTetris = TwoLineEntry("TETRIS.GB", "GB", "TETRIS");
const std::string kListing = kZelda + kMario + kTetris + kMario2 + test::kSummaryBlock;
const std::string kSorted = kTetris + kMario + kMario2 + kZelda;

test::RunResult Sift(const TempDir& dir, const std::vector<std::string>& arguments) {
  return RunProgram(VORNSIFT_PROGRAM, arguments, dir.path());
}

// Runs vornsift, which must end with status 1 after printing exactly `message`.
void ExpectRefused(const TempDir& dir, const std::vector<std::string>& arguments,
                   const std::string& message) {
  test::RunResult run = Sift(dir, arguments);
  EXPECT_EQ(run.status, 1) << message;
  EXPECT_EQ(run.output, message);
}

std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

// Status 0 when the job was done or a screen was asked for; 1 when the
// arguments were missing.
TEST(Vornsift, ScreensAndTheirStatus) {
  TempDir dir;
  ASSERT_FALSE(Usage().empty());
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string output;
  } cases[] = {
      {{}, 1, Usage()},
      {{"-h"}, 0, Usage()},
      {{"-?"}, 0, Usage()},
      {{"-H"}, 0, Usage()},
      {{"list.txt", "-h"}, 0, Usage()},
      {{"--help"}, 0, Usage()},
      {{"--HELP", "list.txt"}, 0, Usage()},
      {{"--version"}, 0, "vornsift (vorn) 1.1.0\n"},
      {{"list.txt", "--version", "-h"}, 0, "vornsift (vorn) 1.1.0\n"},
  };
  for (const auto& c : cases) {
    test::RunResult run = Sift(dir, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.output;
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, "");
  }
  EXPECT_FALSE(FileExists(dir / "list.txt"));
}

TEST(Vornsift, SortsToTheScreenWithoutCarriageReturns) {
  TempDir dir;
  WriteFile(dir / "list.txt", kListing);
  test::RunResult run = Sift(dir, {"list.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, WithoutCr(kSorted));
}

TEST(Vornsift, SortsIntoAFileWithDuplicates) {
  TempDir dir;
  WriteFile(dir / "list.txt", kListing);
  test::RunResult run = Sift(dir, {"list.txt", "sorted.txt", "-DUPS=dups.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ReadFile(dir / "sorted.txt"), kSorted);
  EXPECT_EQ(ReadFile(dir / "dups.txt"), kMario + kMario2);
}

TEST(Vornsift, SortsBySecondLine) {
  TempDir dir;
  const std::string a = TwoLineEntry("A.BIN", "SGEN", "ZZZ", "AAA");
  const std::string b = TwoLineEntry("B.BIN", "SGEN", "AAA", "ZZZ");
  WriteFile(dir / "list.txt", b + a);
  Sift(dir, {"-2", "list.txt", "sorted.txt"});
  EXPECT_EQ(ReadFile(dir / "sorted.txt"), a + b);
}

TEST(Vornsift, WithoutJoinTheSecondNameIsTheOutput) {
  TempDir dir;
  WriteFile(dir / "a.txt", kListing);
  test::RunResult run = Sift(dir, {"a.txt", "b.txt", "third.txt"});
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ReadFile(dir / "b.txt"), kSorted);
  EXPECT_FALSE(FileExists(dir / "third.txt"));
}

TEST(Vornsift, JoinsTwoSortedListings) {
  TempDir dir;
  WriteFile(dir / "a.txt", kTetris + kMario);
  WriteFile(dir / "b.txt", kMario2 + kZelda);
  test::RunResult run = Sift(dir, {"-JOIN", "a.txt", "b.txt", "joined.txt", "-dups=d.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ReadFile(dir / "joined.txt"), kTetris + kMario + kMario2 + kZelda);
  EXPECT_EQ(ReadFile(dir / "d.txt"), "");  // the join writes no duplicates

  run = Sift(dir, {"-join", "a.txt", "a.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, WithoutCr(kTetris + kTetris + kMario + kMario));
}

TEST(Vornsift, Messages) {
  TempDir dir;
  WriteFile(dir / "list.txt", kListing);
  WriteFile(dir / "bad.txt", kZelda + "GAME.SMC [" + std::string(40, 'T') + "/] [X]\r\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
  };
  const Case cases[] = {
      {{"-2"}, "You must specify an input file\n"},
      {{"missing.txt"}, "Could not open file missing.txt for reading\n"},
      {{"list.txt", "no/such/out.txt"}, "Could not open file no/such/out.txt for writing\n"},
      {{"list.txt", "-dups=no/such/d.txt"}, "Could not open dup file no/such/d.txt for writing\n"},
      {{"-join", "list.txt"}, "You must specify two input files\n"},
      {{"-join", "list.txt", "missing.txt"}, "Could not open file missing.txt for reading\n"},
      {{"bad.txt", "out.txt"}, "Invalid input file\n"},
      {{"list.txt", "./list.txt"}, "Will not overwrite input file ./list.txt\n"},
      {{"list.txt", "-dups=list.txt"}, "Will not overwrite input file list.txt\n"},
      {{"-join", "list.txt", "out2.txt", "list.txt"}, "Will not overwrite input file list.txt\n"},
      {{"list.txt", "out3.txt", "-dups=out3.txt"},
       "Will not write the output and the duplicates both to out3.txt\n"},
  };
  for (const Case& c : cases) ExpectRefused(dir, c.arguments, c.output);
  EXPECT_EQ(ReadFile(dir / "list.txt"), kListing);
  EXPECT_FALSE(FileExists(dir / "out.txt"));  // a failed run leaves no output
}

TEST(Vornsift, DupsFileIsCreatedAtAGoodEndOnly) {
  TempDir dir;
  test::RunResult run = Sift(dir, {"-DUPS=d.txt", "missing.txt"});
  EXPECT_EQ(run.output, "Could not open file missing.txt for reading\n");
  EXPECT_FALSE(FileExists(dir / "d.txt"));

  // A later -dups= takes the place of an earlier one, which stays empty.
  WriteFile(dir / "list.txt", kListing);
  Sift(dir, {"-dups=first.txt", "list.txt", "-dups=second.txt", "out.txt"});
  EXPECT_EQ(ReadFile(dir / "first.txt"), "");
  EXPECT_TRUE(FileExists(dir / "first.txt"));
  EXPECT_EQ(ReadFile(dir / "second.txt"), kMario + kMario2);
}

// No file the run creates may be a file it reads, nor may the sorted listing
// and the duplicates share a file, whatever name or link leads there. The
// check comes before anything is created.
TEST(Vornsift, OutputsThatAreInputsAreRefusedBeforeAnythingIsCreated) {
  TempDir dir;
  WriteFile(dir / "list.txt", kListing);
  WriteFile(dir / "other.txt", kTetris);
  fs::create_symlink("list.txt", dir / "in_link");
  fs::create_hard_link(dir / "list.txt", dir / "hard.txt");
  fs::create_symlink("out.txt", dir / "to_out");  // dangling: out.txt is not there yet
  fs::create_symlink("to_out", dir / "to_to_out");
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"list.txt", "in_link"}, "Will not overwrite input file in_link\n"},
      {{"list.txt", "hard.txt"}, "Will not overwrite input file hard.txt\n"},
      {{"in_link", "list.txt"}, "Will not overwrite input file list.txt\n"},
      {{"list.txt", "new.txt", "-dups=in_link"}, "Will not overwrite input file in_link\n"},
      {{"-dups=hard.txt", "-h", "list.txt"}, "Will not overwrite input file hard.txt\n"},
      {{"-join", "list.txt", "other.txt", "./other.txt"},
       "Will not overwrite input file ./other.txt\n"},
      {{"-join", "list.txt", "other.txt", "new.txt", "-dups=in_link"},
       "Will not overwrite input file in_link\n"},
      {{"list.txt", "out.txt", "-dups=to_out"},
       "Will not write the output and the duplicates both to out.txt\n"},
      {{"list.txt", "to_to_out", "-dups=out.txt"},
       "Will not write the output and the duplicates both to to_to_out\n"},
      {{"list.txt", "./out.txt", "-dups=out.txt"},
       "Will not write the output and the duplicates both to ./out.txt\n"},
  };
  for (const auto& c : cases) {
    ExpectRefused(dir, c.arguments, c.output);
    EXPECT_FALSE(FileExists(dir / "out.txt")) << c.output;
    EXPECT_FALSE(FileExists(dir / "new.txt")) << c.output;
  }
  EXPECT_EQ(ReadFile(dir / "list.txt"), kListing);
  EXPECT_EQ(ReadFile(dir / "other.txt"), kTetris);

  // An earlier -dups= that a later one replaces may name the output: it is
  // only emptied, and the output is written after it.
  test::RunResult run = Sift(dir, {"-dups=out.txt", "list.txt", "out.txt", "-dups=d.txt"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFile(dir / "out.txt"), kSorted);
}

// Every message that names a file shows the name's control bytes (C0, DEL
// and C1, raw or as UTF-8) as "?", so no name can drive the terminal.
TEST(Vornsift, NamesInMessagesLoseTheirControlBytes) {
  TempDir dir;
  const std::string odd = "x\x1b[2J\x7f\x9b\xc2\x9b\r\xc3\xa9";
  const std::string shown = "x?[2J????\xc3\xa9";
  WriteFile(dir / "list.txt", kListing);
  fs::create_directory(dir / ("folder" + odd));
  fs::create_symlink("list.txt", dir / ("in" + odd));
  if (FileExists("/dev/full")) fs::create_symlink("/dev/full", dir / ("full" + odd));
  ASSERT_EQ(::mkfifo((dir / ("fifo" + odd)).c_str(), 0600), 0);
  std::signal(SIGPIPE, SIG_IGN);
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"missing" + odd}, "Could not open file missing" + shown + " for reading\n"},
      {{"list.txt", "no" + odd + "/out.txt"},
       "Could not open file no" + shown + "/out.txt for writing\n"},
      {{"list.txt", "-dups=no" + odd + "/d.txt"},
       "Could not open dup file no" + shown + "/d.txt for writing\n"},
      {{"-join", "list.txt", "missing" + odd},
       "Could not open file missing" + shown + " for reading\n"},
      {{"list.txt", "in" + odd}, "Will not overwrite input file in" + shown + "\n"},
      {{"list.txt", "out" + odd, "-dups=out" + odd},
       "Will not write the output and the duplicates both to out" + shown + "\n"},
      {{"folder" + odd, "out.txt"}, "Could not read file folder" + shown + "\n"},
      {{"fifo" + odd, "out.txt"},
       "Could not read file fifo" + shown + " again: it must be a regular file\n"},
      {{"list.txt", "full" + odd}, "Could not write file full" + shown + "\n"},
  };
  for (const auto& c : cases) {
    if (c.output.find("full") != std::string::npos && !FileExists("/dev/full")) continue;
    // A listing for the one case that reads a pipe; the writer waits for the
    // reader.
    std::thread writer;
    if (c.arguments[0].starts_with("fifo")) {
      writer = std::thread([&] {
        int fd = ::open((dir / ("fifo" + odd)).c_str(), O_WRONLY);
        if (fd >= 0) {
          // The reader may stop before it reads: nothing here minds.
          [[maybe_unused]] ssize_t ignored = ::write(fd, kListing.data(), kListing.size());
          ::close(fd);
        }
      });
    }
    ExpectRefused(dir, c.arguments, c.output);
    if (writer.joinable()) writer.join();
  }
}

// Standard output that cannot take the listing is a failure; a closed one is
// the null device, so that no file the run opens takes its place.
TEST(Vornsift, StandardOutputFullOrClosed) {
  TempDir dir;
  WriteFile(dir / "list.txt", kListing);
  if (FileExists("/dev/full")) {
    test::RunResult run =
        test::RunProgramWithStandardOutput(VORNSIFT_PROGRAM, {"list.txt"}, dir.path(), "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "Could not write standard output\n");
  }
  test::RunResult run = test::RunProgramWithStandardOutput(
      VORNSIFT_PROGRAM, {"list.txt", "sorted.txt", "-dups=missing/d.txt"}, dir.path(), "");
  EXPECT_EQ(run.status, 1);
  run = test::RunProgramWithStandardOutput(VORNSIFT_PROGRAM, {"list.txt", "sorted.txt"}, dir.path(),
                                           "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir / "sorted.txt"), kSorted);
  // A message of a failed run goes nowhere, not into a file of the run.
  run = test::RunProgramWithStandardOutput(VORNSIFT_PROGRAM, {"-join", "list.txt", "j.txt"},
                                           dir.path(), "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile(dir / "j.txt"), "");
}

}  // namespace
}  // namespace vorn

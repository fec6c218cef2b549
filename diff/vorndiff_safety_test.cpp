// vorndiff and the user's other files: outputs that name an input, scratch
// files in the way or planted as links, a stopped run, the standard streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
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

const std::string kEntryOne = test::Entry("SNES", "ONE", 1);
const std::string kEntryTwo = test::Entry("SNES", "TWO", 2);

// Two collections that differ in one entry each, and a database.
void WriteCollections(const TempDir& dir) {
  WriteFile(dir / "L1.TXT", kEntryOne + test::kSummaryBlock);
  WriteFile(dir / "L1.CMP", test::ComparisonFile("L1.TXT", {{0, uint32_t(kEntryOne.size()), 1}}));
  WriteFile(dir / "L2.TXT", kEntryTwo + test::kSummaryBlock);
  WriteFile(dir / "L2.CMP", test::ComparisonFile("L2.TXT", {{0, uint32_t(kEntryTwo.size()), 2}}));
  WriteFile(dir / "ALL.DB", test::DatabaseFile({{1, 12, "ONE"}, {2, 12, "TWO"}}));
}

// Every file in `dir` with its content.
std::map<std::string, std::string> Contents(const TempDir& dir) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    contents[entry.path().filename().string()] =
        entry.is_regular_file() ? ReadFile(entry.path().string()) : "<not a file>";
  }
  return contents;
}

RunResult Diff(const TempDir& dir, const std::vector<std::string>& args) {
  return test::RunProgram(VORNDIFF_PROGRAM, args, dir.path());
}

// An output that is the same file as an input (by any name or link), as the
// listing a head names, or as a scratch file, is refused before any file is
// created or truncated.
TEST(VornDiffOutputs, AnOutputThatIsAnInputOrAScratchFileIsRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {{"-dbfile=ALL.DB", "L2.CMP", "ALL.DB"}, "Output file ALL.DB is also an input file\n"},
      {{"-dbfile=ALL.DB", "L2.CMP", "./L2.CMP"}, "Output file ./L2.CMP is also an input file\n"},
      {{"-dbfile=ALL.DB", "L2.CMP", "LINK.DB"}, "Output file LINK.DB is also an input file\n"},
      {{"-dbfile=ALL.DB", "L2.CMP", "VORNSCAN.TMP"},
       "Output file VORNSCAN.TMP is also a temp file\n"},
      {{"L1.CMP", "L2.CMP", "L1.TXT"}, "Output file L1.TXT is also an input file\n"},
      {{"L1.CMP", "L2.CMP", "HARD.TXT"}, "Output file HARD.TXT is also an input file\n"},
      {{"L1.CMP", "L2.CMP", "L1.CMP"}, "Output file L1.CMP is also an input file\n"},
      {{"L1.CMP", "L2.CMP", "../" + std::string("X") + "/L2.CMP"}, ""},  // filled in below
      {{"L1.CMP", "L2.CMP", "VORNDAT1.TMP"}, "Output file VORNDAT1.TMP is also a temp file\n"},
      {{"L1.CMP", "L2.CMP", "./VORNDAT2.TMP"}, "Output file ./VORNDAT2.TMP is also a temp file\n"},
  };
  for (Case& c : cases) {
    TempDir dir;
    WriteCollections(dir);
    fs::create_symlink("ALL.DB", dir / "LINK.DB");
    fs::create_hard_link(dir / "L2.TXT", dir / "HARD.TXT");
    if (c.output.empty()) {
      const std::string folder = fs::path(dir.path()).filename().string();
      c.args[2] = "../" + folder + "/L2.CMP";
      c.output = "Output file " + c.args[2] + " is also an input file\n";
    }
    const auto before = Contents(dir);
    RunResult r = Diff(dir, c.args);
    EXPECT_EQ(r.status, 1) << c.args[2];
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(Contents(dir), before) << c.args[2];
  }
}

// A scratch file is created new, never over an entry of its name and never
// through a link; the entry in the way is named, and nothing is touched.
TEST(VornDiffScratchFiles, AnEntryInTheWayStopsTheRunAndIsLeftAsItIs) {
  struct Planted {
    const char* kind;
    void (*make)(const std::string& path);
  } planted[] = {
      {"file", [](const std::string& path) { WriteFile(path, "a live run's records"); }},
      {"link", [](const std::string& path) { fs::create_symlink("VICTIM", path); }},
      {"dangling link", [](const std::string& path) { fs::create_symlink("NOWHERE", path); }},
      {"folder", [](const std::string& path) { fs::create_directory(path); }},
  };
  struct Mode {
    std::vector<std::string> args;
    std::string scratch;
  } modes[] = {
      {{"L1.CMP", "L2.CMP", "D.TXT"}, "VORNDAT1.TMP"},
      {{"L1.CMP", "L2.CMP", "D.TXT"}, "VORNDAT2.TMP"},
      {{"-dbfile=ALL.DB", "L1.CMP"}, "VORNSCAN.TMP"},
      {{"-dbfile=ALL.DB", "L1.CMP", "R.TXT"}, "VORNSCAN.TMP"},
  };
  for (const Planted& p : planted) {
    for (const Mode& m : modes) {
      TempDir dir;
      WriteCollections(dir);
      WriteFile(dir / "VICTIM", "precious");
      p.make(dir / m.scratch);
      RunResult r = Diff(dir, m.args);
      EXPECT_EQ(r.status, 1) << p.kind << " " << m.scratch;
      EXPECT_EQ(r.output, "Could not open temp file " + m.scratch + " for writing\n");
      EXPECT_EQ(ReadFile(dir / "VICTIM"), "precious");
      EXPECT_FALSE(fs::symlink_status(dir / m.scratch).type() == fs::file_type::not_found);
      // The other scratch file, made before the one in the way, is gone.
      for (const char* other : {"VORNDAT1.TMP", "VORNDAT2.TMP", "VORNSCAN.TMP"}) {
        if (other != m.scratch) {
          EXPECT_FALSE(FileExists(dir / other)) << other;
        }
      }
      EXPECT_FALSE(FileExists(dir / "NOWHERE"));
    }
  }
}

// Starts vorndiff in `dir` with standard output to `output` (empty: closed)
// and standard input closed or from /dev/null; standard error goes to the
// file ERRORS in `dir`.
test::Child StartDiff(const TempDir& dir, const std::vector<std::string>& args,
                      const std::string& output, bool close_input) {
  test::ChildLaunch launch;
  launch.program = VORNDIFF_PROGRAM;
  launch.arguments = args;
  launch.directory = dir.path();
  launch.input = close_input ? test::Closed() : test::NullDevice();
  launch.output = output.empty() ? test::Closed() : test::Opened(output, O_WRONLY);
  launch.errors = test::ToFile(dir / "ERRORS");
  // Only what vorndiff opens itself may show above descriptor 2.
  launch.close_other_descriptors = true;
  return test::StartChild(launch);
}

int WaitFor(test::Child child) { return child.Wait().wait_status; }

TEST(VornDiffStandardStreams, AFullStandardOutputIsAFailure) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  WriteCollections(dir);
  for (const auto& args : {std::vector<std::string>{"-dbfile=ALL.DB", "L1.CMP"},
                           std::vector<std::string>{"-h"}, std::vector<std::string>{"--version"}}) {
    RunResult r =
        test::RunProgramWithStandardOutput(VORNDIFF_PROGRAM, args, dir.path(), "/dev/full");
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.errors, "Could not write standard output\n");
  }
  // Written whole, it is no failure.
  RunResult r = test::RunProgramWithStandardOutput(VORNDIFF_PROGRAM, {"-dbfile=ALL.DB", "L1.CMP"},
                                                   dir.path(), "/dev/null");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
}

// Started with standard input and output closed, vorndiff must not take the
// first files it opens for them: its messages would land in its output file.
TEST(VornDiffStandardStreams, ClosedStandardStreamsReceiveNoFile) {
  TempDir dir;
  WriteCollections(dir);
  int status = WaitFor(StartDiff(dir, {"-dbfile=ALL.DB", "MISSING.CMP", "R.TXT"}, "", true));
  EXPECT_TRUE(test::ExitedWith(status, 1));
  EXPECT_EQ(ReadFile(dir / "R.TXT"), "");
  status = WaitFor(StartDiff(dir, {"-dbfile=ALL.DB", "L1.CMP", "R.TXT"}, "", true));
  EXPECT_TRUE(test::ExitedWith(status, 0));
  EXPECT_EQ(ReadFile(dir / "R.TXT"), "SNES      |TWO" + std::string(27, ' ') + "|0x00000002|\r\n");
}

// The descriptors above 2 of process `pid` that would survive an exec.
std::vector<std::string> InheritableDescriptors(pid_t pid) {
  std::vector<std::string> open;
  const std::string fdinfo = "/proc/" + std::to_string(pid) + "/fdinfo";
  for (const auto& entry : fs::directory_iterator(fdinfo)) {
    const std::string fd = entry.path().filename().string();
    if (std::stoi(fd) <= 2) continue;
    std::ifstream info(entry.path());
    std::string key, flags;
    while (info >> key >> flags) {
      if (key == "flags:" && (std::stoul(flags, nullptr, 8) & O_CLOEXEC) == 0) {
        open.push_back(fd + " -> " +
                       fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + fd).string());
      }
    }
  }
  return open;
}

// A run stopped by a signal removes the scratch files it made, and ends by that
// signal. While it runs, none of its files would pass to a child process. The
// second comparison file is a FIFO, so the run waits with its scratch files
// made until the test writes the records.
TEST(VornDiffScratchFiles, ASignalRemovesTheScratchFilesAndEveryFileIsCloseOnExec) {
  struct Case {
    std::vector<std::string> args;
    std::string fifo, head, scratch;
  } cases[] = {
      {{"L1.CMP", "FIFO.CMP", "D.TXT"}, "FIFO.CMP", "L2.TXT", "VORNDAT2.TMP"},
      {{"-dbfile=ALL.DB", "FIFO.CMP", "R.TXT"}, "FIFO.CMP", "L2.TXT", "VORNSCAN.TMP"},
  };
  const bool have_proc = fs::exists("/proc/self/fdinfo");
  for (const Case& c : cases) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
      TempDir dir;
      WriteCollections(dir);
      WriteFile(dir / "OTHER.TMP", "not this run's");
      ASSERT_EQ(mkfifo((dir / c.fifo).c_str(), 0600), 0);
      test::Child diff = StartDiff(dir, c.args, "/dev/null", false);
      int fifo = open((dir / c.fifo).c_str(), O_WRONLY);  // waits for vorndiff
      ASSERT_GE(fifo, 0);
      std::string head = c.head + std::string(1, '\0');
      ASSERT_EQ(write(fifo, head.data(), head.size()), static_cast<ssize_t>(head.size()));
      ASSERT_TRUE(test::WaitUntil([&] { return FileExists(dir / c.scratch); })) << c.scratch;
      if (have_proc) {
        EXPECT_EQ(InheritableDescriptors(diff.pid()), std::vector<std::string>{}) << c.scratch;
      }
      kill(diff.pid(), signal_number);
      int status = WaitFor(std::move(diff));
      close(fifo);
      EXPECT_TRUE(test::KilledBy(status, signal_number));
      for (const char* scratch : {"VORNDAT1.TMP", "VORNDAT2.TMP", "VORNSCAN.TMP"}) {
        EXPECT_FALSE(FileExists(dir / scratch)) << scratch;
      }
      EXPECT_EQ(ReadFile(dir / "OTHER.TMP"), "not this run's");
    }
  }
}

// A listing cut short while the run copies from it ends the run with one line
// and status 1; the scratch files go all the same.
TEST(VornDiffScratchFiles, AListingCutShortDuringTheRunEndsItWithoutLeavingScratchFiles) {
  TempDir dir;
  WriteCollections(dir);
  ASSERT_EQ(mkfifo((dir / "FIFO.CMP").c_str(), 0600), 0);
  WriteFile(dir / "OUT", "");
  test::Child diff = StartDiff(dir, {"L1.CMP", "FIFO.CMP", "D.TXT"}, dir / "OUT", false);
  int fifo = open((dir / "FIFO.CMP").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  const std::string head = std::string("L2.TXT") + '\0';
  ASSERT_EQ(write(fifo, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  ASSERT_TRUE(test::WaitUntil([&] { return FileExists(dir / "VORNDAT2.TMP"); }));
  // The listings are open and viewed by now: cut the first one short.
  ASSERT_EQ(truncate((dir / "L1.TXT").c_str(), 0), 0);
  close(fifo);
  EXPECT_TRUE(test::ExitedWith(WaitFor(std::move(diff)), 1));
  EXPECT_EQ(ReadFile(dir / "OUT"), "Could not read file L1.TXT or L2.TXT\n");
  EXPECT_FALSE(FileExists(dir / "VORNDAT1.TMP"));
  EXPECT_FALSE(FileExists(dir / "VORNDAT2.TMP"));
}

// A run that runs out of memory says so and ends with status 1, its scratch
// files removed, so that the next run finds none in the way. The address space
// of the run is held to 32 MiB, which the records of a 24 MB comparison data
// file outgrow; the sanitizers need far more than that to start at all.
TEST(VornDiffScratchFiles, RunningOutOfMemoryEndsTheRunWithoutLeavingScratchFiles) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need a large address space";
#endif
  TempDir dir;
  WriteCollections(dir);
  std::vector<ComparisonRecord> records(2'000'000);
  for (size_t i = 0; i < records.size(); ++i) {
    records[i] = {0, uint32_t(kEntryOne.size()), static_cast<uint32_t>(i * 2654435761u)};
  }
  WriteFile(dir / "BIG.CMP", test::ComparisonFile("L1.TXT", records));
  records = {};
  for (const auto& args : {std::vector<std::string>{"BIG.CMP", "L2.CMP", "D.TXT"},
                           std::vector<std::string>{"-dbfile=ALL.DB", "BIG.CMP"}}) {
    const std::string out = dir / "OUT";
    const RunResult r = test::RunProgramWithStandardOutput(VORNDIFF_PROGRAM, args, dir.path(), out,
                                                           {{RLIMIT_AS, uint64_t{32} << 20}});
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(ReadFile(out), "Out of memory\n") << args[0];
    EXPECT_FALSE(FileExists(dir / "VORNDAT1.TMP")) << args[0];
    EXPECT_FALSE(FileExists(dir / "VORNDAT2.TMP")) << args[0];
    EXPECT_FALSE(FileExists(dir / "VORNSCAN.TMP")) << args[0];
  }
  EXPECT_EQ(Diff(dir, {"L1.CMP", "L2.CMP", "D.TXT"}).status, 0);
}

}  // namespace
}  // namespace vorn

// A scan stopped by SIGINT, SIGTERM, SIGHUP or SIGPIPE stops at the next file
// boundary: it stops the running extractor and waits for it, writes out every
// entry it finished (whole) and the summary of what it examined, empties its
// scratch folder, and then ends by that signal. A scan killed outright takes
// its extractor along; a later run removes the run folders that a killed run
// left, never those of a live run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/process_state.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Stand in for the host lister and extractor: the lister names one member;
// the extractor leaves part of it in its output folder (the value after -o),
// says where it is, and waits to be stopped.
const char kLister[] =
    "#!/bin/sh\n"
    "echo '{\"lsarContents\": [{\"XADFileName\": \"GAME.GB\", \"XADIndex\": 0, "
    "\"XADFileSize\": 7}]}'\n";
const char kSlowExtractor[] =
    "#!/bin/sh\n"
    "while [ $# -gt 0 ]; do\n"
    "  if [ \"$1\" = -o ]; then out=$2; fi\n"
    "  shift\n"
    "done\n"
    "echo memb > \"$out/GAME.GB\"\n"
    "echo $$ > \"$MARKER.tmp\" && mv \"$MARKER.tmp\" \"$MARKER\"\n"
    "exec sleep 30\n";

// The same, but deaf to SIGTERM: the scan that a first signal stopped waits
// for it, so that a second signal comes before the scan's end.
const char kDeafExtractor[] =
    "#!/bin/sh\n"
    "trap '' TERM\n"
    "while [ $# -gt 0 ]; do\n"
    "  if [ \"$1\" = -o ]; then out=$2; fi\n"
    "  shift\n"
    "done\n"
    "echo memb > \"$out/GAME.GB\"\n"
    "echo $$ > \"$MARKER.tmp\" && mv \"$MARKER.tmp\" \"$MARKER\"\n"
    "exec sleep 30\n";

struct Started {
  test::Child scan;
  pid_t extractor = 0;
};

// Starts vornscan over dir/roms (plain files first, then the archive in a
// subfolder), its standard output on `output`, and waits until the stand-in
// extractor runs.
Started StartScan(const TempDir& dir, const std::vector<std::string>& extra,
                  const test::ChildStream& output) {
  test::ChildLaunch launch;
  launch.program = VORNSCAN_PROGRAM;
  launch.arguments = {"-arj", "-r", "-l", "-f", "-temp=" + (dir / "tmp"), "-dir=" + (dir / "roms")};
  launch.arguments.insert(launch.arguments.end(), extra.begin(), extra.end());
  launch.environment = {"PATH=" + (dir / "bin") + ":/usr/bin:/bin",
                        "MARKER=" + (dir / "extractor.pid"), "VORNSCAN="};
  launch.only_environment = true;
  launch.input = test::Inherited();
  launch.output = output;
  launch.errors = test::Inherited();
  Started started;
  started.scan = test::StartChild(launch);
  const std::string marker = dir / "extractor.pid";
  if (test::WaitUntil([&] { return fs::exists(marker); })) {
    started.extractor = std::stoi(ReadFile(marker));
  }
  return started;
}

void MakeTree(const TempDir& dir) {
  WriteFile(dir / "bin/lsar", kLister);
  WriteFile(dir / "bin/unar", kSlowExtractor);
  fs::permissions(dir / "bin/lsar", fs::perms::owner_all);
  fs::permissions(dir / "bin/unar", fs::perms::owner_all);
  for (char c = 'A'; c <= 'E'; ++c) {
    WriteFile(dir / (std::string("roms/") + c + ".BIN"), std::string(1000, c));
  }
  WriteFile(dir / "roms/sub/GAMES.ARJ", "not read by the stand-ins");
  fs::create_directories(dir / "tmp");
}

std::vector<std::string> Left(const std::string& scratch) {
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
    left.push_back(entry.path().string());
  }
  return left;
}

TEST(InterruptedScan, StopsAtAFileBoundaryKeepsWhatItListedAndEndsByTheSignal) {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempDir dir;
    MakeTree(dir);
    // What the run replaces: its finished entries take the targets' places.
    WriteFile(dir / "LIST.TXT", "an old listing\r\n");
    Started started =
        StartScan(dir, {"-out=" + (dir / "LIST.TXT"), "-compfile=" + (dir / "LIST.CMP")},
                  test::ToFile(dir / "screen.txt"));
    ASSERT_NE(started.extractor, 0) << "the extractor never started";
    // A signal from the terminal reaches only the scan's process group; the
    // extractor runs in its own, and the scan stops it.
    kill(started.scan.pid(), signal_number);
    EXPECT_TRUE(test::KilledBy(started.scan.Wait().wait_status, signal_number));
    EXPECT_EQ(kill(started.extractor, 0), -1) << "the extractor outlived the scan";
    EXPECT_EQ(errno, ESRCH);

    // The five plain files were finished before the signal: each entry is in
    // the listing whole, the half-extracted member is not, and the summary
    // counts what was examined.
    const std::string listing = ReadFile(dir / "LIST.TXT");
    const std::string summary = "\r\nExamined 5 files along with 0 files in 1 archives\r\n";
    EXPECT_NE(listing.find(summary), std::string::npos) << listing;
    EXPECT_EQ(listing.find("GAME.GB"), std::string::npos);
    for (char c = 'A'; c <= 'E'; ++c) {
      EXPECT_NE(listing.find(std::string(1, c) + ".BIN"), std::string::npos) << listing;
    }
    const std::string entries = listing.substr(0, listing.find(summary));
    EXPECT_EQ(std::count(entries.begin(), entries.end(), '\n'), 10);
    const std::string comparison = ReadFile(dir / "LIST.CMP");
    EXPECT_EQ(comparison.size(), comparison.find('\0') + 1 + 5 * 12);
    EXPECT_NE(ReadFile(dir / "screen.txt").find("\nExamined 5 files"), std::string::npos);

    const std::string scratch = dir / "tmp/VORNINFO.XXX";
    ASSERT_TRUE(fs::is_directory(scratch));
    std::vector<std::string> left = Left(scratch);
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

// Every name in `folder` that begins with a dot: a new file left beside a
// target.
std::vector<std::string> HiddenNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().string());
  }
  return names;
}

// The missing list and the fixdat follow from a walk to its end only: a
// stopped scan keeps its listing but leaves them as they were (absent, or
// with their old bytes), and no new file beside them.
TEST(InterruptedScan, AStoppedScanWritesNoMissingListOrFixdat) {
  TempDir dir;
  MakeTree(dir);
  WriteFile(dir / "games.dat", "game ( name \"A\" rom ( size 1000 crc 1 ) )\n");
  WriteFile(dir / "missing.txt", "an old missing list\n");
  Started started =
      StartScan(dir,
                {"-out=" + (dir / "LIST.TXT"), "-dat=" + (dir / "games.dat"),
                 "-missing=" + (dir / "missing.txt"), "-fixdat=" + (dir / "fixdat.dat")},
                test::NullDevice());
  ASSERT_NE(started.extractor, 0) << "the extractor never started";
  kill(started.scan.pid(), SIGTERM);
  EXPECT_TRUE(test::KilledBy(started.scan.Wait().wait_status, SIGTERM));
  EXPECT_NE(ReadFile(dir / "LIST.TXT").find("Have 0 of 1 games in games.dat\r\n"),
            std::string::npos);
  EXPECT_EQ(ReadFile(dir / "missing.txt"), "an old missing list\n");
  EXPECT_FALSE(fs::exists(dir / "fixdat.dat"));
  EXPECT_EQ(HiddenNames(dir.path()), std::vector<std::string>{});
}

// A second signal ends the scan at once: the new files go, and the targets
// stay as they were.
TEST(InterruptedScan, ASecondSignalLeavesTheTargetsAsTheyWere) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer holds a signal back until a waiting system call returns";
#endif
  TempDir dir;
  MakeTree(dir);
  WriteFile(dir / "bin/unar", kDeafExtractor);
  const std::string old_listing = "an old listing\r\n";
  const std::string old_comparison = std::string("LIST.TXT") + '\0';
  WriteFile(dir / "LIST.TXT", old_listing);
  WriteFile(dir / "LIST.CMP", old_comparison);
  Started started = StartScan(
      dir, {"-out=" + (dir / "LIST.TXT"), "-compfile=" + (dir / "LIST.CMP")}, test::NullDevice());
  ASSERT_NE(started.extractor, 0) << "the extractor never started";
  EXPECT_EQ(HiddenNames(dir.path()).size(), 2u);
  const int scan = started.scan.pid();
  kill(scan, SIGTERM);
  // Two signals at once would be one: the first is taken before the second
  // comes.
  EXPECT_TRUE(test::WaitUntil([&] { return !test::SignalPending(scan, SIGTERM); }))
      << "the scan never took the first signal";
  kill(scan, SIGTERM);
  const int status = started.scan.Wait().wait_status;
  kill(started.extractor, SIGKILL);
  EXPECT_TRUE(test::KilledBy(status, SIGTERM));
  EXPECT_EQ(ReadFile(dir / "LIST.TXT"), old_listing);
  EXPECT_EQ(ReadFile(dir / "LIST.CMP"), old_comparison);
  EXPECT_EQ(HiddenNames(dir.path()), std::vector<std::string>{});
}

// A scan waiting to open a FIFO named as an output (for its reader) ends at
// the first stop signal, its other new file removed.
TEST(InterruptedScan, AStopSignalEndsAWaitForAnOutputFifo) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer holds a signal back until a waiting system call returns";
#endif
  TempDir dir;
  MakeTree(dir);
  ASSERT_EQ(mkfifo((dir / "FIFO").c_str(), 0600), 0);
  test::ChildLaunch launch;
  launch.program = VORNSCAN_PROGRAM;
  launch.arguments = {"-out=" + (dir / "LIST.TXT"), "-compfile=" + (dir / "FIFO"),
                      "-dir=" + (dir / "roms")};
  launch.environment = {"VORNSCAN="};
  launch.only_environment = true;
  launch.input = launch.output = launch.errors = test::Inherited();
  test::Child scan = test::StartChild(launch);
  EXPECT_TRUE(test::WaitUntil([&] {
    return !HiddenNames(dir.path()).empty() && test::WaitsToOpenAFifo(scan.pid());
  })) << "the scan never came to open the FIFO";
  kill(scan.pid(), SIGTERM);
  if (!test::WaitUntil([&] { return scan.Ended(); })) {
    kill(scan.pid(), SIGKILL);
    ADD_FAILURE() << "the stop signal did not end the wait";
  }
  EXPECT_TRUE(test::KilledBy(scan.Wait().wait_status, SIGTERM));
  EXPECT_FALSE(test::FileExists(dir / "LIST.TXT"));
  EXPECT_EQ(HiddenNames(dir.path()), std::vector<std::string>{});
}

TEST(InterruptedScan, AClosedPipeStopsTheScanLikeSigterm) {
  TempDir dir;
  MakeTree(dir);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  Started started = StartScan(dir, {}, test::Descriptor(pipe_fds[1]));
  close(pipe_fds[1]);
  ASSERT_NE(started.extractor, 0) << "the extractor never started";
  close(pipe_fds[0]);  // as `| head -1` does once it has its line
  kill(started.scan.pid(), SIGPIPE);
  EXPECT_TRUE(test::KilledBy(started.scan.Wait().wait_status, SIGPIPE));
  EXPECT_EQ(kill(started.extractor, 0), -1) << "the extractor outlived the scan";
  std::vector<std::string> left = Left(dir / "tmp/VORNINFO.XXX");
  EXPECT_TRUE(left.empty()) << left.front();
}

TEST(InterruptedScan, StartUpRemovesRunFoldersOfKilledRunsOnly) {
  TempDir dir;
  MakeTree(dir);
  const std::string scratch = dir / "tmp/VORNINFO.XXX";
  fs::create_directories(scratch);
  fs::permissions(scratch, fs::perms::owner_all);
  // A killed run's folder, and a live run's (its lock held here).
  WriteFile(scratch + "/run.killed/files/OLD.SMC", "stale");
  WriteFile(scratch + "/run.living/files/NEW.SMC", "in use");
  int held = open((scratch + "/run.living").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  WriteFile(dir / "plain/X.BIN", "x");
  test::RunResult r =
      test::RunProgram(VORNSCAN_PROGRAM, {"-arj", "-ns", "-temp=" + (dir / "tmp"), "-dir=plain"},
                       dir.path(), {"VORNSCAN="});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(fs::exists(scratch + "/run.killed"));
  EXPECT_EQ(ReadFile(scratch + "/run.living/files/NEW.SMC"), "in use");
  close(held);
}

TEST(InterruptedScan, AScanKilledOutrightTakesItsExtractorAlongAndTheNextRunRemovesWhatItLeft) {
  TempDir dir;
  MakeTree(dir);
  // This extractor has written 4 MB of its member when it starts to wait.
  std::string extractor = kSlowExtractor;
  extractor.replace(extractor.find("echo memb"), 9, "head -c 4000000 /dev/zero");
  WriteFile(dir / "bin/unar", extractor);
  Started started = StartScan(dir, {}, test::NullDevice());
  ASSERT_NE(started.extractor, 0) << "the extractor never started";
  kill(started.scan.pid(), SIGKILL);
  EXPECT_TRUE(test::KilledBy(started.scan.Wait().wait_status, SIGKILL));
  const pid_t extractor_pid = started.extractor;
  const bool ended = test::WaitUntil([=] { return test::ProcessEnded(extractor_pid); });
  EXPECT_TRUE(ended) << "the extractor outlived the scan";
  if (!ended) kill(started.extractor, SIGKILL);

  // The killed run's folder is left, the member in it.
  const std::string scratch = dir / "tmp/VORNINFO.XXX";
  std::vector<std::string> left = Left(scratch);
  ASSERT_NE(std::find_if(left.begin(), left.end(),
                         [](const std::string& path) {
                           return path.find("/GAME.GB") != std::string::npos &&
                                  fs::file_size(path) == 4000000;
                         }),
            left.end());
  WriteFile(dir / "plain/X.BIN", "x");
  test::RunResult r =
      test::RunProgram(VORNSCAN_PROGRAM, {"-arj", "-ns", "-temp=" + (dir / "tmp"), "-dir=plain"},
                       dir.path(), {"VORNSCAN="});
  EXPECT_EQ(r.status, 0) << r.output;
  left = Left(scratch);
  EXPECT_TRUE(left.empty()) << left.front();
}

TEST(InterruptedScan, TheTerminalComesBackAfterASignalAtTheKeyWait) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave_name = ptsname(master);
  int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_NE(before.c_lflag & ECHO, 0u);

  test::ChildLaunch launch;
  launch.program = VORNSCAN_PROGRAM;
  launch.arguments = {"-?"};
  // The terminal on all three streams, and the scan's controlling terminal.
  launch.input = launch.output = launch.errors = test::Opened(slave_name, O_RDWR);
  launch.new_session = true;
  test::Child scan = test::StartChild(launch);
  // Wait for the first page's prompt, and for the terminal to be raw.
  std::string seen;
  termios during{};
  fcntl(master, F_SETFL, O_NONBLOCK);
  test::WaitUntil([&] {
    char buffer[4096];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) seen.append(buffer, static_cast<size_t>(got));
    return seen.find("Press any key") != std::string::npos && tcgetattr(slave, &during) == 0 &&
           (during.c_lflag & ECHO) == 0;
  });
  ASSERT_EQ(during.c_lflag & (ECHO | ICANON), 0u) << seen;
  kill(scan.pid(), SIGINT);
  EXPECT_TRUE(test::KilledBy(scan.Wait().wait_status, SIGINT));
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag & (ECHO | ICANON), before.c_lflag & (ECHO | ICANON));
  close(slave);
  close(master);
}

}  // namespace
}  // namespace vorn

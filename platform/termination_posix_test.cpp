#include "platform/termination_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "tests/support/process_state.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::FileExists;
using test::InChild;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

using test::ExitedWith;
using test::KilledBy;

// How a child that runs `body` ended, and what it printed.
struct ChildSaid {
  int status = 0;
  std::string said;
};

ChildSaid InChildSaying(const std::function<void()>& body) {
  test::ChildLaunch launch = test::BodyInChild(body);
  launch.output = test::Captured();
  test::ChildResult child = test::RunChild(launch);
  return {child.wait_status, std::move(child.output)};
}

// Whether the process `pid` has a child that runs `program`.
bool RunsAChild(int pid, const std::string& program) {
  for (int child : test::ChildrenOf(pid)) {
    if (test::CommandName(child) == program) return true;
  }
  return false;
}

// A tree with a read-only folder, a folder deeper than the walk holds open, a
// link out of it and a dangling one.
void MakeRunTree(const TempDir& dir, const std::string& run) {
  WriteFile(run + "/files/GAME.GB", "x");
  std::string deep = run + "/unpack";
  for (int level = 0; level < 40; ++level) deep += "/d";
  WriteFile(deep + "/DEEP.BIN", "x");
  WriteFile(dir / "outside/KEEP.TXT", "x");
  fs::create_symlink(dir / "outside", run + "/unpack/link");
  fs::create_symlink(dir / "missing", run + "/dangling");
  fs::permissions(run + "/unpack/d", fs::perms::owner_read | fs::perms::owner_exec);
}

TEST(RemoveTreeOnSignal, TheSignalRemovesTheTreeWithoutFollowingLinksThenEndsTheProcess) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    TempDir dir;
    const std::string run = dir / "run";
    MakeRunTree(dir, run);
    int status = InChild([&] {
      SignalCleanup removal = RemoveTreeOnSignal(run);
      if (!removal) _exit(3);
      raise(signal_number);
    });
    EXPECT_TRUE(KilledBy(status, signal_number)) << status;
    EXPECT_FALSE(FileExists(run));
    EXPECT_TRUE(FileExists(dir / "outside/KEEP.TXT"));
  }
}

TEST(RemoveTreeOnSignal, ADisarmedActionOrAnIgnoredSignalRemovesNothing) {
  TempDir dir;
  const std::string run = dir / "run";
  WriteFile(run + "/GAME.GB", "x");
  int status = InChild([&] {
    { SignalCleanup gone = RemoveTreeOnSignal(run); }
    SignalCleanup disarmed = RemoveTreeOnSignal(run);
    disarmed.Disarm();
    SignalCleanup moved = RemoveTreeOnSignal(run);
    SignalCleanup owner = std::move(moved);
    owner = SignalCleanup();
    if (RemoveTreeOnSignal("") || RemoveTreeOnSignal(std::string(5000, 'x'))) _exit(3);
    raise(SIGTERM);
  });
  EXPECT_TRUE(KilledBy(status, SIGTERM)) << status;
  EXPECT_TRUE(FileExists(run + "/GAME.GB"));

  // A program started with SIGINT ignored (a background job) keeps ignoring
  // it, whatever its policy.
  for (StopPolicy policy : {StopPolicy::kEndNow, StopPolicy::kAtFileBoundary}) {
    status = InChild([&] {
      signal(SIGINT, SIG_IGN);
      HandleSignals(policy);
      SignalCleanup removal = RemoveTreeOnSignal(run);
      raise(SIGINT);
      if (StopRequested()) _exit(3);
    });
    EXPECT_TRUE(ExitedWith(status, 0)) << status;
    EXPECT_TRUE(FileExists(run + "/GAME.GB"));
  }
}

TEST(HandleSignals, TheFirstSignalAsksTheSecondEndsAtOnceAndAChildIsStopped) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    TempDir dir;
    const std::string run = dir / "run";
    WriteFile(run + "/files/GAME.GB", "x");
    int status = InChild([&] {
      HandleSignals(StopPolicy::kAtFileBoundary);
      SignalCleanup removal = RemoveTreeOnSignal(run);
      raise(signal_number);
      if (StopSignal() != signal_number || !FileExists(run)) _exit(3);
      // A child started after the request is not started at all.
      if (RunProgram("sleep", {"30"}).started) _exit(4);
      raise(signal_number);  // the second one
      _exit(5);
    });
    EXPECT_TRUE(KilledBy(status, signal_number)) << status;
    EXPECT_FALSE(FileExists(run));
  }

  // A child that runs when the request comes is sent SIGTERM and waited for;
  // the program then ends by the signal, after the actions still armed.
  TempDir dir;
  WriteFile(dir / "LEFT.TMP", "x");
  int status = InChild([&] {
    HandleSignals(StopPolicy::kAtFileBoundary);
    SignalCleanup removal = RemoveFileOnSignal(dir / "LEFT.TMP");
    const int program = getpid();
    const test::Child killer = test::StartChild(test::BodyInChild([program] {
      // The request comes while the child runs.
      if (!test::WaitUntil([program] { return RunsAChild(program, "sleep"); })) _exit(1);
      kill(program, SIGTERM);
    }));
    const ChildExit child = RunProgram("sleep", {"30"});
    if (!child.started || child.status != -1 || StopSignal() != SIGTERM) _exit(3);
    if (!FileExists(dir / "LEFT.TMP")) _exit(4);
    EndByStopSignal();
  });
  EXPECT_TRUE(KilledBy(status, SIGTERM)) << status;
  EXPECT_FALSE(FileExists(dir / "LEFT.TMP"));
}

TEST(HandleSignals, ARequestWhileAChildIsBeingSetUpStartsNoChild) {
  // The child's output goes to a FIFO, whose opening waits for a reader: the
  // request comes while the program is being set up, after the first look at
  // the request and before any child group is known.
  TempDir dir;
  const std::string fifo = dir / "out";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int status = InChild([&] {
    HandleSignals(StopPolicy::kAtFileBoundary);
    const int program = getpid();
    const test::Child killer = test::StartChild(test::BodyInChild([program, &fifo] {
      if (!test::WaitUntil([program] { return test::WaitsToOpenAFifo(program); })) _exit(1);
      kill(program, SIGTERM);
      // Only once the request is taken does the open find its reader.
      if (!test::WaitUntil([program] { return !test::SignalPending(program, SIGTERM); })) _exit(1);
      int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
      char byte;
      while (fd >= 0 && read(fd, &byte, 1) > 0) {
      }
    }));
    ChildSettings settings;
    settings.output_path = fifo;
    const ChildExit child = RunProgram("sleep", {"5"}, settings);
    if (child.status != -1 || child.started || StopSignal() != SIGTERM) _exit(3);
    EndByStopSignal();
  });
  EXPECT_TRUE(KilledBy(status, SIGTERM)) << status;
}

// A child's group armed after the request came (the request's handler ran on
// another thread while the child was being started) is stopped at once; and a
// child, between fork and exec, leaves a signal to the program it runs.
TEST(HandleSignals, AChildsGroupArmedAfterTheRequestIsStoppedAndTheChildKeepsNoHandler) {
  int status = InChild([] {
    HandleSignals(StopPolicy::kAtFileBoundary);
    raise(SIGTERM);
    if (!StopRequested()) _exit(3);
    test::Child child = test::StartChild(test::BodyInChild([] {
      setpgid(0, 0);
      pause();
    }));
    setpgid(child.pid(), child.pid());
    SignalCleanup stop = StopChildGroupOnSignal(child.pid());
    if (!KilledBy(child.Wait().wait_status, SIGTERM)) _exit(4);
  });
  EXPECT_TRUE(ExitedWith(status, 0)) << status;

  status = InChild([] {
    HandleSignals(StopPolicy::kAtFileBoundary);
    SignalsHeld held;
    ResetSignalsForChild();
    raise(SIGTERM);
    _exit(3);
  });
  EXPECT_TRUE(KilledBy(status, SIGTERM)) << status;
}

// SIGBUS (a viewed file that shrank) takes the clean-up actions, then prints
// the latest fault message and ends with status 1, whatever the policy.
TEST(HandleSignals, AFaultRemovesWhatIsArmedThenPrintsTheLatestMessage) {
  TempDir dir;
  WriteFile(dir / "SCRATCH.TMP", "x");
  const ChildSaid child = InChildSaying([&] {
    HandleSignals(StopPolicy::kAtFileBoundary);
    SignalCleanup removal = RemoveFileOnSignal(dir / "SCRATCH.TMP");
    SetFaultMessage("Could not read file A.TXT\n");
    SetFaultMessage("Could not read file A.TXT or B.TXT\n");
    raise(SIGBUS);
    _exit(3);
  });
  EXPECT_TRUE(ExitedWith(child.status, 1)) << child.status;
  EXPECT_EQ(child.said, "Could not read file A.TXT or B.TXT\n");
  EXPECT_FALSE(FileExists(dir / "SCRATCH.TMP"));
}

// Threads that read a viewed file together fault together when it shrinks:
// the message is printed once, and the program ends with status 1, not by
// the signal.
TEST(HandleSignals, AFaultOnSeveralThreadsAtOncePrintsOnceAndEndsWithStatusOne) {
  for (int round = 0; round < 20; ++round) {
    const ChildSaid child = InChildSaying([] {
      HandleSignals(StopPolicy::kEndNow);
      SetFaultMessage("Could not read file A.TXT\n");
      std::atomic<int> ready{0};
      std::vector<std::thread> threads;
      for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&ready] {
          ++ready;
          while (ready.load() < 8) {
          }
          raise(SIGBUS);
        });
      }
      for (std::thread& thread : threads) thread.join();
      _exit(3);
    });
    ASSERT_TRUE(ExitedWith(child.status, 1)) << child.status << " in round " << round;
    ASSERT_EQ(child.said, "Could not read file A.TXT\n") << round;
  }
}

}  // namespace
}  // namespace vorn

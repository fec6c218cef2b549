#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::FileExists;
using test::InChild;
using test::TempDir;
using test::WriteFile;

TEST(RemoveTreeOnTermination, TheSignalRemovesTheTreeWithoutFollowingLinksThenEndsTheProcess) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    TempDir dir;
    const std::string run = dir / "run";
    WriteFile(run + "/files/GAME.GB", "x");
    WriteFile(run + "/unpack/a/b/c/DEEP.BIN", "x");
    WriteFile(dir / "outside/KEEP.TXT", "x");
    fs::create_symlink(dir / "outside", run + "/unpack/link");
    fs::create_symlink(dir / "missing", run + "/dangling");
    fs::permissions(run + "/unpack/a", fs::perms::owner_read | fs::perms::owner_exec);

    int status = InChild([&] {
      RemoveTreeOnTermination(run);
      raise(signal_number);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_FALSE(FileExists(run));
    EXPECT_TRUE(FileExists(dir / "outside/KEEP.TXT"));
  }
}

TEST(RemoveTreeOnTermination, AnEmptyPathOrAnIgnoredSignalRemovesNothing) {
  TempDir dir;
  const std::string run = dir / "run";
  WriteFile(run + "/GAME.GB", "x");
  int status = InChild([&] {
    RemoveTreeOnTermination(run);
    RemoveTreeOnTermination("");
    raise(SIGTERM);
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(FileExists(run + "/GAME.GB"));

  // A program started with SIGINT ignored (a background job) keeps ignoring it.
  status = InChild([&] {
    signal(SIGINT, SIG_IGN);
    RemoveTreeOnTermination(run);
    raise(SIGINT);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(FileExists(run + "/GAME.GB"));
}

TEST(StopOnSignals, TheFirstSignalAsksTheSecondEndsAtOnceAndAChildIsStopped) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    TempDir dir;
    const std::string run = dir / "run";
    WriteFile(run + "/files/GAME.GB", "x");
    int status = InChild([&] {
      StopOnSignals();
      RemoveTreeOnTermination(run);
      raise(signal_number);
      if (StopSignal() != signal_number || !FileExists(run)) _exit(3);
      // A child started after the request is not started at all.
      bool started = true;
      if (RunProgram("sleep", {"30"}, started) != -1 || started) _exit(4);
      raise(signal_number);  // the second one
      _exit(5);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_FALSE(FileExists(run));
  }

  // A child that runs when the request comes is sent SIGTERM and waited for.
  int status = InChild([&] {
    StopOnSignals();
    if (fork() == 0) {
      usleep(200000);
      kill(getppid(), SIGTERM);
      _exit(0);
    }
    bool started = false;
    int result = RunProgram("sleep", {"30"}, started);
    if (!started || result != -1 || StopSignal() != SIGTERM) _exit(3);
    EndByStopSignal();
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

TEST(StopOnSignals, ARequestWhileAChildIsBeingSetUpStartsNoChild) {
  // The child's output goes to a FIFO, whose opening waits for a reader: the
  // request comes while the program is being set up, after the first look at
  // the request and before any child group is known.
  TempDir dir;
  const std::string fifo = dir / "out";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int status = InChild([&] {
    StopOnSignals();
    if (fork() == 0) {
      usleep(200000);
      kill(getppid(), SIGTERM);
      usleep(100000);
      int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
      char byte;
      while (fd >= 0 && read(fd, &byte, 1) > 0) {
      }
      _exit(0);
    }
    ChildSettings settings;
    settings.output_path = fifo;
    bool started = true;
    int result = RunProgram("sleep", {"5"}, started, settings);
    if (result != -1 || started || StopSignal() != SIGTERM) _exit(3);
    EndByStopSignal();
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
}  // namespace vorn

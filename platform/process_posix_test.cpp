/*
 * Runs real programs through RunProgram and checks what comes back: whether the program started,
 * its exit status and where its output went. The output test points the test process's own output
 * and error at a file for two runs, then puts them back. On Linux, another test kills a parent
 * outright and learns the pid of its child from a marker file, to see that the child ends too.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/child_process.h"
#include "tests/support/process_state.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"

namespace vorn {
namespace {

TEST(RunProgram, ReturnsStatusAndPassesArgumentsWithoutShell) {
  test::TempDir dir;
  EXPECT_EQ(RunProgram("true", {}).status, 0);
  EXPECT_EQ(RunProgram("sh", {"-c", "exit 7"}).status, 7);
  // Shell characters reach the program unread.
  std::string out = dir / "out";
  // The second "sh" fills $0, so the text under test is $1 and the output path $2.
  EXPECT_EQ(
      RunProgram("sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", "$(echo x); *", out}).status, 0);
  EXPECT_EQ(test::ReadFile(out), "$(echo x); *");
}

TEST(RunProgram, AMissingProgramIsNotStartedAndOneEndedByASignalHasNoStatus) {
  const ChildExit missing = RunProgram("vorn-no-such-program", {});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.status, -1);
  // The shell kills itself, so it leaves no exit code; started tells this -1 from the missing
  // program's.
  const ChildExit killed = RunProgram("sh", {"-c", "kill -9 $$"});
  EXPECT_TRUE(killed.started);
  EXPECT_EQ(killed.status, -1);
}

TEST(RunProgram, NothingTheChildWritesReachesOurOutputOrErrorButItsOutputFileGetsItsOutput) {
  test::TempDir dir;
  // Far more than a pipe holds, on both streams: the child must not block.
  const std::string script =
      "echo 'Failed! (Wrong checksum)' >&2; head -c 3000000 /dev/zero >&2; "
      "head -c 3000000 /dev/zero; echo done";
  const std::string ours = dir / "ours";
  std::fflush(stdout);  // what the test printed is not the child's
  const int saved_output = dup(STDOUT_FILENO);
  const int saved_error = dup(STDERR_FILENO);
  const int capture = open(ours.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(capture, 0);
  dup2(capture, STDOUT_FILENO);
  dup2(capture, STDERR_FILENO);
  const ChildExit plain = RunProgram("sh", {"-c", script});
  ChildSettings to_file;
  to_file.output_path = dir / "output";
  const ChildExit filed = RunProgram("sh", {"-c", script}, to_file);
  // Restored before the expectations, whose failure messages would otherwise land in the captured
  // file.
  dup2(saved_output, STDOUT_FILENO);
  dup2(saved_error, STDERR_FILENO);
  close(saved_output);
  close(saved_error);
  close(capture);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(filed.status, 0);
  EXPECT_EQ(std::filesystem::file_size(ours), 0u);
  EXPECT_EQ(test::ReadFile(to_file.output_path), std::string(3000000, '\0') + "done\n");
}

#ifdef __linux__
TEST(RunProgram, AChildEndsWithTheProgramThatStartedItEvenWhenThatIsKilled) {
  test::TempDir dir;
  const std::string marker = dir / "child.pid";
  test::Child parent = test::StartChild(test::BodyInChild([&] {
    // The rename makes the marker appear with the pid already in it, and exec keeps that pid for
    // sleep.
    RunProgram("sh", {"-c", "echo $$ > \"$1.tmp\" && mv \"$1.tmp\" \"$1\" && exec sleep 60", "sh",
                      marker});
  }));
  const bool started = test::WaitUntil([&] { return test::FileExists(marker); });
  // SIGKILL cannot be caught, so the parent gets no chance to end its child itself.
  kill(parent.pid(), SIGKILL);
  EXPECT_TRUE(test::KilledBy(parent.Wait().wait_status, SIGKILL));
  ASSERT_TRUE(started) << "the child never started";
  const pid_t child = std::stoi(test::ReadFile(marker));
  const bool ended = test::WaitUntil([child] { return test::ProcessEnded(child); });
  EXPECT_TRUE(ended) << "the child outlived the program that started it";
  if (!ended) kill(child, SIGKILL);
}
#endif

}  // namespace
}  // namespace vorn

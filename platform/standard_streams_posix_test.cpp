/*
 * Checks the guard and the end-of-program reporting in forked children, since closing or
 * redirecting the standard streams would disturb the test runner itself. A child gives its result
 * as an exit status, which the parent collects with waitpid. The tests that need a failing write
 * use /dev/full and are skipped where it cannot be written.
 */
#include "platform/standard_streams.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vorn {
namespace {

// In a child: with standard output closed, a file opened after the guard must
// not get descriptor 1.
TEST(StandardStreams, ClosedDescriptorsGetTheNullDevice) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(0);
    ::close(1);
    ::close(2);
    GuardStandardStreams();
    std::FILE* file = std::tmpfile();
    // The guard has filled 0, 1 and 2, so the temporary file must get 3 or higher.
    std::_Exit(file && ::fileno(file) > 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(StandardStreams, FullDeviceIsAFailedOutput) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Status 2 marks a failed redirection, apart from the 0 and 1 that carry the result.
    if (!std::freopen("/dev/full", "w", stdout)) std::_Exit(2);
    std::printf("a line\n");
    std::_Exit(FinishStandardOutput() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// The status stays when the output got through; else the line goes to
// standard error and the status is 1.
TEST(StandardStreams, TheEndOfAProgramReportsAFailedOutput) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* output;
    int status;
    std::string errors;
  } cases[] = {{"/dev/null", 3, ""}, {"/dev/full", 1, "Could not write standard output\n"}};
  for (const Case& c : cases) {
    int errors[2];
    ASSERT_EQ(::pipe(errors), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(errors[1], 2);
      if (!std::freopen(c.output, "w", stdout)) std::_Exit(2);
      std::printf("a line\n");
      // 3 differs from the 1 of a failed output and the 2 of a failed redirection, so a status
      // passed through unchanged can be recognised.
      std::_Exit(EndWithStandardOutput(3));
    }
    ::close(errors[1]);
    std::string written;
    char buffer[256];
    ssize_t got;
    // The read meets the end of the pipe only once every write end is closed: the parent has just
    // closed its own, and the child's go when it exits.
    while ((got = ::read(errors[0], buffer, sizeof buffer)) > 0) {
      written.append(buffer, static_cast<size_t>(got));
    }
    ::close(errors[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.output;
    EXPECT_EQ(written, c.errors) << c.output;
  }
}

}  // namespace
}  // namespace vorn

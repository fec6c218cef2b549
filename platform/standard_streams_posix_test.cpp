#include "platform/standard_streams.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/child_process.h"

namespace vorn {
namespace {

// In a child: with standard output closed, a file opened after the guard must
// not get descriptor 1.
TEST(StandardStreams, ClosedDescriptorsGetTheNullDevice) {
  test::ChildLaunch launch = test::BodyInChild([] {
    GuardStandardStreams();
    std::FILE* file = std::tmpfile();
    std::_Exit(file && ::fileno(file) > 2 ? 0 : 1);
  });
  launch.input = launch.output = launch.errors = test::Closed();
  EXPECT_TRUE(test::ExitedWith(test::RunChild(launch).wait_status, 0));
}

TEST(StandardStreams, FullDeviceIsAFailedOutput) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const int status = test::InChild([] {
    if (!std::freopen("/dev/full", "w", stdout)) std::_Exit(2);
    std::printf("a line\n");
    std::_Exit(FinishStandardOutput() ? 0 : 1);
  });
  EXPECT_TRUE(test::ExitedWith(status, 1));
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
    test::ChildLaunch launch = test::BodyInChild([&] {
      if (!std::freopen(c.output, "w", stdout)) std::_Exit(2);
      std::printf("a line\n");
      std::_Exit(EndWithStandardOutput(3));
    });
    launch.errors = test::Captured();
    const test::ChildResult child = test::RunChild(launch);
    EXPECT_TRUE(test::ExitedWith(child.wait_status, c.status)) << c.output;
    EXPECT_EQ(child.errors, c.errors) << c.output;
  }
}

}  // namespace
}  // namespace vorn

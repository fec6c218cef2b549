#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

TEST(RunProgram, ReturnsStatusAndPassesArgumentsWithoutShell) {
  test::TempDir dir;
  EXPECT_EQ(RunProgram("true", {}).status, 0);
  EXPECT_EQ(RunProgram("sh", {"-c", "exit 7"}).status, 7);
  // Shell characters reach the program unread.
  std::string out = dir / "out";
  EXPECT_EQ(
      RunProgram("sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", "$(echo x); *", out}).status, 0);
  EXPECT_EQ(test::ReadFile(out), "$(echo x); *");
}

TEST(RunProgram, AMissingProgramIsNotStartedAndOneEndedByASignalHasNoStatus) {
  const ChildExit missing = RunProgram("vorn-no-such-program", {});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.status, -1);
  const ChildExit killed = RunProgram("sh", {"-c", "kill -9 $$"});
  EXPECT_TRUE(killed.started);
  EXPECT_EQ(killed.status, -1);
}

}  // namespace
}  // namespace vorn

/*
 * Runs real programs and checks the returned status, the argument passing and the started flag.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

TEST(RunProgram, ReturnsStatusAndPassesArgumentsWithoutShell) {
  test::TempDir dir;
  EXPECT_EQ(RunProgram("true", {}), 0);
  EXPECT_EQ(RunProgram("sh", {"-c", "exit 7"}), 7);
  // Shell characters reach the program unread.
  std::string out = dir / "out";
  // The "sh" after the script becomes $0, so the next two arguments are $1 and $2.
  EXPECT_EQ(RunProgram("sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", "$(echo x); *", out}), 0);
  EXPECT_EQ(test::ReadFile(out), "$(echo x); *");
}

TEST(RunProgram, MissingProgramOrSignalGivesMinusOne) {
  EXPECT_EQ(RunProgram("vorn-no-such-program", {}), -1);
  EXPECT_EQ(RunProgram("sh", {"-c", "kill -9 $$"}), -1);
  bool started = false;
  EXPECT_EQ(RunProgram("sh", {"-c", "kill -9 $$"}, started), -1);
  // The exec succeeded, so started tells this -1 from that of a missing program.
  EXPECT_TRUE(started);
  EXPECT_EQ(RunProgram("vorn-no-such-program", {}, started), -1);
  EXPECT_FALSE(started);
}

}  // namespace
}  // namespace vorn

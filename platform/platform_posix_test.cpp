/*
 * Checks the environment, temp directory and working directory services against what the C library
 * reports in the same process, and that waiting for a key returns without a terminal.
 */
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace vorn {
namespace {

TEST(Environment, EntriesInOrderAndTempDefault) {
  std::vector<std::string> entries = EnvironmentEntries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front(), environ[0]);

  const char* saved = std::getenv("TMPDIR");
  // Copied before the first setenv, which may invalidate the pointer getenv returned.
  std::string kept = saved ? saved : "";
  setenv("TMPDIR", "/var/scratch", 1);
  EXPECT_EQ(DefaultTempDirectory(), "/var/scratch");
  // An empty TMPDIR counts as unset, so both give /tmp.
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(DefaultTempDirectory(), "/tmp");
  unsetenv("TMPDIR");
  EXPECT_EQ(DefaultTempDirectory(), "/tmp");
  if (saved) setenv("TMPDIR", kept.c_str(), 1);
}

TEST(CurrentDirectory, MatchesTheProcesssDirectory) {
  std::string directory;
  ASSERT_TRUE(CurrentDirectory(directory));
  char buffer[4096];
  ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
  EXPECT_EQ(directory, buffer);
}

TEST(WaitForKey, ReturnsAtOnceWithoutTerminal) {
  // The test runner's standard input is not a terminal under CTest.
  if (isatty(0)) GTEST_SKIP() << "standard input is a terminal";
  WaitForKey();
}

}  // namespace
}  // namespace vorn

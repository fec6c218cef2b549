/*
 * Checks the streams and views against real files in a temporary folder: the close-on-exec flag,
 * null on failure, paths beyond 4096 bytes, and views of full, empty and shrinking files. The
 * shrinking case runs in a child process, because the fault it provokes ends the process that
 * reads.
 */
#include "platform/file_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

TEST(FileStreams, DescriptorsAreCloseOnExec) {
  test::TempDir dir;
  test::WriteFile(dir / "IN.TXT", "in");
  std::FILE* in = OpenForReading(dir / "IN.TXT");
  std::FILE* out = CreateForWriting(dir / "OUT.TXT");
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  for (std::FILE* stream : {in, out}) {
    EXPECT_NE(::fcntl(::fileno(stream), F_GETFD) & FD_CLOEXEC, 0);
  }
  std::fclose(in);
  std::fclose(out);
  EXPECT_EQ(OpenForReading(dir / "MISSING.TXT"), nullptr);
  EXPECT_EQ(CreateForWriting(dir / "NO/SUCH/OUT.TXT"), nullptr);
}

TEST(FileStreams, PathsPastTheSystemsLimitAreOpenedAndCreated) {
  test::TempDir dir;
  const std::string path = test::PathPastTheLimit(dir / "OUT.TXT");
  ASSERT_GT(path.size(), 4096u);
  // A fixed umask makes the expected mode certain: 0666 less 022 is 0644. The former mask is put
  // back at once.
  const mode_t previous = ::umask(022);
  std::FILE* out = CreateForWriting(path);
  ::umask(previous);
  ASSERT_NE(out, nullptr);
  EXPECT_NE(::fcntl(::fileno(out), F_GETFD) & FD_CLOEXEC, 0);
  std::fputs("long", out);
  std::fclose(out);
  struct stat status {};
  // The short name finds the file, so the long path led to the same place.
  ASSERT_EQ(::stat((dir / "OUT.TXT").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  std::FILE* in = OpenForReading(path);
  ASSERT_NE(in, nullptr);
  EXPECT_NE(::fcntl(::fileno(in), F_GETFD) & FD_CLOEXEC, 0);
  char buffer[8] = {};
  // Four of the eight zeroed bytes are filled, which leaves the terminator that the string below
  // needs.
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 4u);
  EXPECT_EQ(std::string(buffer), "long");
  std::fclose(in);
}

TEST(FileView, ShowsTheWholeFileOrNothing) {
  test::TempDir dir;
  const std::string bytes(100000, 'x');
  test::WriteFile(dir / "A.TXT", bytes + "end");
  test::WriteFile(dir / "EMPTY.TXT", "");
  std::FILE* a = OpenForReading(dir / "A.TXT");
  std::FILE* empty = OpenForReading(dir / "EMPTY.TXT");
  FileView view;
  ASSERT_TRUE(ViewWholeFile(a, "gone\n", view));
  EXPECT_EQ(view.bytes(), bytes + "end");
  // Reuses the view that still maps A.TXT, so the old mapping must give way to an empty one.
  ASSERT_TRUE(ViewWholeFile(empty, "gone\n", view));
  EXPECT_EQ(view.bytes(), "");
  std::fclose(a);
  std::fclose(empty);

  std::FILE* folder = std::fopen(dir.path().c_str(), "rb");
  // Where fopen refuses a folder, there is no stream to test.
  if (folder != nullptr) {
    EXPECT_FALSE(ViewWholeFile(folder, "gone\n", view));
    std::fclose(folder);
  }
}

// A file cut short while it is viewed ends the program with the message and
// status 1, instead of a crash.
TEST(FileView, AFileThatShrankEndsTheRunWithTheMessage) {
  test::TempDir dir;
  const std::string path = dir / "SHRINKS.TXT";
  test::WriteFile(path, std::string(1 << 20, 'y'));
  test::ChildLaunch launch = test::BodyInChild([&] {
    std::FILE* in = OpenForReading(path);
    FileView view;
    // Statuses 2, 3 and 0 mark a failed set-up or a read that went through, all distinct from the
    // expected 1.
    if (!ViewWholeFile(in, "Could not read file SHRINKS.TXT\n", view)) std::_Exit(2);
    if (::truncate(path.c_str(), 0) != 0) std::_Exit(3);
    // After the cut to zero bytes, the last of the 1048576 mapped bytes has no file behind it;
    // volatile keeps the otherwise unused read from being optimised away.
    volatile char last = view.bytes().back();
    (void)last;
    std::_Exit(0);
  });
  launch.output = test::Captured();
  const test::ChildResult child = test::RunChild(launch);
  EXPECT_TRUE(test::ExitedWith(child.wait_status, 1));
  EXPECT_EQ(child.output, "Could not read file SHRINKS.TXT\n");
}

}  // namespace
}  // namespace vorn

#include "platform/tree_walk_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::FileExists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// `levels` folders, one in the other, below `top`; the deepest one's path.
std::string Nest(const std::string& top, int levels) {
  std::string path = top;
  for (int level = 0; level < levels; ++level) path += "/d";
  fs::create_directories(path);
  return path;
}

TEST(RemoveTreeAt, RemovesATreeOfAnyDepthAndNothingALinkLeadsTo) {
  TempDir dir;
  const std::string top = dir / "top";
  WriteFile(dir / "outside/KEEP.TXT", "keep");
  // Far deeper than the walk holds open, with files and links on the way, a
  // wide folder, and folders without their owner's bits.
  const std::string deep = Nest(top, 5 * kOpenFolders);
  for (int i = 0; i < 300; ++i) WriteFile(top + "/wide/FILE" + std::to_string(i), "x");
  std::string at = top;
  for (int level = 0; level < 5 * kOpenFolders; ++level) {
    at += "/d";
    if (level % 7 == 0) WriteFile(at + "/F.BIN", "x");
    if (level % 11 == 0) fs::create_symlink(dir / "outside", at + "/out");
  }
  fs::create_symlink(dir / "missing", top + "/dangling");
  ASSERT_EQ(mkfifo((top + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(chmod((top + "/d/d/d").c_str(), 0), 0);
  ASSERT_EQ(chmod((top + "/wide").c_str(), 0500), 0);

  EXPECT_TRUE(RemoveTreeAt(AT_FDCWD, top.c_str()));
  EXPECT_FALSE(FileExists(top));
  EXPECT_EQ(ReadFile(dir / "outside/KEEP.TXT"), "keep");
  EXPECT_TRUE(RemoveTreeAt(AT_FDCWD, top.c_str()));  // gone already

  // A link named as the tree is deleted itself.
  fs::create_symlink(dir / "outside", dir / "link");
  EXPECT_TRUE(RemoveTreeAt(AT_FDCWD, (dir / "link").c_str()));
  EXPECT_FALSE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(ReadFile(dir / "outside/KEEP.TXT"), "keep");
}

TEST(RemoveTreeAt, RemovesADeepTreeWithFewDescriptorsLeft) {
  TempDir dir;
  const std::string top = dir / "top";
  WriteFile(Nest(top, 3 * kOpenFolders) + "/F.BIN", "x");
  const int status = test::InChild([&] {
    // The standard streams and the tree's top, and two more.
    for (int fd = 3; fd < 64; ++fd) close(fd);
    rlimit limit{6, 6};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(3);
    _exit(RemoveTreeAt(AT_FDCWD, top.c_str()) ? 0 : 4);
  });
  EXPECT_TRUE(test::ExitedWith(status, 0));
  EXPECT_FALSE(FileExists(top));
}

TEST(TakeFirstFile, MovesTheOneRegularFileFromAnyDepthAndFollowsNoLink) {
  TempDir dir;
  fs::create_directories(dir / "to");
  WriteFile(dir / "outside/OTHER.BIN", "not this one");
  const std::string unpack = dir / "unpack";
  const std::string deep = Nest(unpack, 3 * kOpenFolders);
  fs::create_symlink(dir / "outside/OTHER.BIN", unpack + "/d/link.bin");
  fs::create_symlink(dir / "outside", unpack + "/d/d/folder_link");
  WriteFile(deep + "/GAME.GB", "member");
  ASSERT_EQ(chmod((unpack + "/d/d").c_str(), 0100), 0);

  const int unpack_fd = open(unpack.c_str(), O_RDONLY | O_DIRECTORY);
  const int to_fd = open((dir / "to").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(unpack_fd, 0);
  ASSERT_GE(to_fd, 0);
  EXPECT_TRUE(TakeFirstFile(unpack_fd, to_fd, "member"));
  EXPECT_EQ(ReadFile(dir / "to/member"), "member");
  EXPECT_EQ(ReadFile(dir / "outside/OTHER.BIN"), "not this one");
  // Only links and folders are left.
  EXPECT_FALSE(TakeFirstFile(unpack_fd, to_fd, "again"));
  EXPECT_FALSE(FileExists(dir / "to/again"));
  close(unpack_fd);
  close(to_fd);
}

}  // namespace
}  // namespace vorn

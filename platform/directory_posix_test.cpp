/*
 * Runs the platform's directory calls against real files, links, FIFOs and permission bits. Each
 * test builds its own temporary folder, so no state passes between tests. Most listings are first
 * compared as a whole list of names, which fixes the order; the checks after that pick entries by
 * index and depend on it. The Folder test follows one path: open the folder, list it, then open
 * files through its entries while the disk changes underneath.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include <gtest/gtest.h>

#include "platform/folder.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::FileExists;
using test::TempDir;
using test::WriteFile;

// Keeps the order of the listing and does not sort, so a comparison with its result checks the
// order as well as the names.
std::vector<std::string> Names(const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> names;
  for (const DirectoryEntry& e : entries) names.push_back(e.name);
  return names;
}

TEST(ListDirectory, ByteOrderAttributesAndWhatIsLeftOut) {
  TempDir dir;
  WriteFile(dir / "b.smc", "12345");
  WriteFile(dir / "B.SMC", "");
  WriteFile(dir / "a\xe9.bin", "x");  // a byte above 0x7F sorts after ASCII
  WriteFile(dir / ".hidden", "h");
  WriteFile(dir / "sub/inner", "");
  // Neither the pipe nor the dangling link appears in the expected names, with or without hidden
  // entries.
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("missing-target", (dir / "dangling").c_str()), 0);
  ASSERT_EQ(symlink("b.smc", (dir / "link.smc").c_str()), 0);
  ASSERT_EQ(chmod((dir / "B.SMC").c_str(), 0444), 0);
  struct tm when {};
  // tm_year counts from 1900 and tm_mon from 0, so 97, 2 and 14 mean 14 March 1997. The entry
  // counts months from 1, hence the 3 expected below.
  when.tm_year = 97;
  when.tm_mon = 2;
  when.tm_mday = 14;
  when.tm_hour = 12;
  // A negative value lets mktime work out whether daylight saving applies.
  when.tm_isdst = -1;
  // The first element is the access time, the second the modification time.
  timespec times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "b.smc").c_str(), times, 0), 0);

  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.path(), false, entries));
  // Bytes are compared, not letters: 'B' (0x42) comes before 'a' (0x61) and 'b' (0x62). B.SMC and
  // b.smc are two files, so the test needs a file system that tells case apart.
  EXPECT_EQ(Names(entries),
            (std::vector<std::string>{"B.SMC", "a\xe9.bin", "b.smc", "link.smc", "sub"}));
  EXPECT_TRUE(entries[0].read_only);
  EXPECT_FALSE(entries[2].read_only);
  EXPECT_EQ(entries[2].size, 5u);
  EXPECT_EQ(entries[2].date.day, 14);
  EXPECT_EQ(entries[2].date.month, 3);
  EXPECT_EQ(entries[2].date.years_since_1900, 97);
  // A link is followed: it reports its target's size and identity.
  EXPECT_EQ(entries[3].size, 5u);
  EXPECT_EQ(entries[3].inode, entries[2].inode);
  EXPECT_TRUE(entries[4].directory);
  EXPECT_FALSE(entries[2].directory);

  // The vector still holds the five entries of the first listing. The size of 6 expected below
  // shows that a listing replaces them; appending would give 11.
  ASSERT_TRUE(ListDirectory(dir.path(), true, entries));
  ASSERT_EQ(entries.front().name, ".hidden");
  EXPECT_TRUE(entries.front().hidden);
  EXPECT_EQ(entries.size(), 6u);
}

TEST(ListDirectory, MissingDirectoryFails) {
  TempDir dir;
  // Starts with one entry, so that the empty vector expected below proves that a failed listing
  // clears what was there.
  std::vector<DirectoryEntry> entries(1);
  EXPECT_FALSE(ListDirectory(dir / "nowhere", true, entries));
  EXPECT_TRUE(entries.empty());
}

TEST(Folder, FilesMeasuredWhenOpenedAndNothingElseOpenedInTheirPlace) {
  TempDir dir;
  test::WriteFiles(dir.path(), {{"plain", "12345"},
                                {"swapped_fifo", "1"},
                                {"swapped_link", "1"},
                                {"target", "target"},
                                {"sub/inner", ""}});
  ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);

  Folder folder;
  ASSERT_TRUE(OpenFolder(dir.path(), folder));
  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(ListFolder(folder, false, false, entries));
  // Fatal on a mismatch, because every index below (1 for plain, 3 for swapped_fifo, 4 for
  // swapped_link) relies on this order.
  ASSERT_EQ(Names(entries), (std::vector<std::string>{"link", "plain", "sub", "swapped_fifo",
                                                      "swapped_link", "target"}));
  // Links and folders are measured by the search, plain files when opened.
  EXPECT_TRUE(entries[0].measured);
  EXPECT_EQ(entries[0].size, 6u);
  EXPECT_FALSE(entries[1].measured);
  EXPECT_TRUE(entries[2].measured);
  EXPECT_TRUE(entries[2].directory);

  // Opening fills in the entry it is given: entries[1] goes from unmeasured to measured, with the
  // size of the file that was opened.
  const int plain = OpenFileInFolder(folder, entries[1]);
  ASSERT_GE(plain, 0);
  EXPECT_TRUE(entries[1].measured);
  EXPECT_EQ(entries[1].size, 5u);
  CloseFile(plain);
  std::FILE* link = StreamOfFile(OpenFileInFolder(folder, entries[0]));
  ASSERT_NE(link, nullptr);
  char bytes[8] = {};
  // The buffer has room for 8 bytes, so a count of 6 shows that the file ended there.
  EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, link), 6u);
  std::fclose(link);

  // Replaced after the search: a FIFO is not opened (nor waited on), a link
  // not followed; a file that is gone stays unmeasured.
  ASSERT_EQ(unlink((dir / "swapped_fifo").c_str()), 0);
  // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the
  // test.
  ASSERT_EQ(mkfifo((dir / "swapped_fifo").c_str(), 0600), 0);
  EXPECT_EQ(OpenFileInFolder(folder, entries[3]), -1);
  EXPECT_FALSE(entries[3].measured);
  ASSERT_EQ(unlink((dir / "swapped_link").c_str()), 0);
  ASSERT_EQ(symlink("target", (dir / "swapped_link").c_str()), 0);
  // The same kind of link opened well through entries[0], which was already a link when the folder
  // was listed. This entry was listed as a plain file, so a link in its place is refused.
  EXPECT_EQ(OpenFileInFolder(folder, entries[4]), -1);
  ASSERT_EQ(unlink((dir / "plain").c_str()), 0);
  // A new entry is needed because entries[1] was marked as measured when it was opened above.
  DirectoryEntry gone;
  gone.name = "plain";
  gone.measured = false;
  EXPECT_EQ(OpenFileInFolder(folder, gone), -1);
  EXPECT_FALSE(gone.measured);

  Folder missing;
  EXPECT_FALSE(OpenFolder(dir / "nowhere", missing));
  // A path that exists but names a regular file is refused as well.
  EXPECT_FALSE(OpenFolder(dir / "target", missing));
}

TEST(ListNonDirectoryNames, ReturnsLinksAndSpecialFilesButNoDirectories) {
  TempDir dir;
  WriteFile(dir / "file", "");
  WriteFile(dir / ".hidden", "");
  WriteFile(dir / "sub/inner", "");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);
  // A link to a folder is judged as the link it is, so it is listed although sub is not.
  ASSERT_EQ(symlink("sub", (dir / "dirlink").c_str()), 0);
  std::vector<std::string> names;
  ASSERT_TRUE(ListNonDirectoryNames(dir.path(), names));
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "dangling", "dirlink", "file", "pipe"}));
}

TEST(Attributes, ReadOnlyClearedAndLinksNeverFollowed) {
  TempDir dir;
  WriteFile(dir / "ro", "x");
  WriteFile(dir / "target", "keep");
  ASSERT_EQ(chmod((dir / "ro").c_str(), 0444), 0);
  ASSERT_EQ(chmod((dir / "target").c_str(), 0444), 0);
  ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);

  DirectoryEntry attributes;
  ASSERT_TRUE(GetAttributes(dir / "ro", attributes));
  EXPECT_TRUE(attributes.read_only);
  EXPECT_EQ(attributes.name, "ro");
  ASSERT_TRUE(ClearReadOnly(dir / "ro"));
  ASSERT_TRUE(GetAttributes(dir / "ro", attributes));
  EXPECT_FALSE(attributes.read_only);
  EXPECT_FALSE(GetAttributes(dir / "missing", attributes));

  // Clearing or deleting through a link touches the link alone.
  EXPECT_FALSE(ClearReadOnly(dir / "link"));
  // The target must still be read-only, which shows that the refused call did not change it
  // through the link.
  ASSERT_TRUE(GetAttributes(dir / "target", attributes));
  EXPECT_TRUE(attributes.read_only);
  EXPECT_TRUE(DeleteFile(dir / "link"));
  EXPECT_FALSE(FileExists(dir / "link"));
  EXPECT_EQ(test::ReadFile(dir / "target"), "keep");
  EXPECT_FALSE(DeleteFile(dir / "link"));
}

TEST(Directories, MakeCheckAndRemove) {
  TempDir dir;
  EXPECT_TRUE(MakeDirectory(dir / "made", 0700));
  // A folder that already exists counts as a failure. ExtractMembers therefore removes its staging
  // folder before making it.
  EXPECT_FALSE(MakeDirectory(dir / "made", 0700));
  EXPECT_TRUE(IsPrivateDirectory(dir / "made"));

  ASSERT_EQ(chmod((dir / "made").c_str(), 0770), 0);
  EXPECT_FALSE(IsPrivateDirectory(dir / "made"));  // group may write
  ASSERT_EQ(symlink("made", (dir / "link").c_str()), 0);
  // The folder is made private again first, so that the link itself is the only reason left for
  // the refusal below.
  ASSERT_EQ(chmod((dir / "made").c_str(), 0700), 0);
  EXPECT_FALSE(IsPrivateDirectory(dir / "link"));
  EXPECT_FALSE(IsPrivateDirectory(dir / "missing"));

  // The name is passed as a template and overwritten with the name of the folder made.
  std::string unique = dir / "run.XXXXXX";
  ASSERT_TRUE(MakeUniqueDirectory(unique));
  EXPECT_NE(unique, dir / "run.XXXXXX");
  EXPECT_TRUE(IsPrivateDirectory(unique));

  // A tree with a read-only folder and a link out of it: the link goes, its
  // target stays.
  WriteFile(dir / "outside", "keep");
  WriteFile(unique + "/a/b/file", "x");
  ASSERT_EQ(symlink((dir / "outside").c_str(), (unique + "/a/out").c_str()), 0);
  // This link leads back to the folder that holds the tree. A removal that followed it would reach
  // outside, made and the tree itself.
  ASSERT_EQ(symlink(dir.path().c_str(), (unique + "/a/up").c_str()), 0);
  // The inner folder must be changed first: once a has mode 0, an ordinary user can no longer
  // reach b. Without write permission on b its file cannot be unlinked, so RemoveTree has to
  // restore permissions on its way down.
  ASSERT_EQ(chmod((unique + "/a/b").c_str(), 0500), 0);
  ASSERT_EQ(chmod((unique + "/a").c_str(), 0), 0);
  EXPECT_TRUE(RemoveTree(unique));
  EXPECT_FALSE(FileExists(unique));
  EXPECT_EQ(test::ReadFile(dir / "outside"), "keep");
  EXPECT_TRUE(FileExists(dir / "made"));
}

}  // namespace
}  // namespace vorn

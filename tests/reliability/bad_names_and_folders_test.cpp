// Folders that cannot be read, a scan directory that is a file, and file
// names that are not valid UTF-8, through the scanner and on through the
// sorter and the database tool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/reliability/listing_checks.h"
#include "tests/support/test_support.h"
#include "tools/sample_images.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunProgram;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

// A Game Boy image of the sample set, by content.
std::string GameBoyImage(const TempDir& dir) {
  fs::create_directories(dir / "samples");
  sample::WriteGameBoySamples(dir / "samples");
  return ReadFile(dir / "samples/POCKET.GB");
}

// Runs the scanner as an unprivileged user when the tests run as root (root
// reads every folder whatever its permissions).
RunResult ScanWithoutPrivileges(const std::string& directory, std::vector<std::string> arguments) {
  if (geteuid() != 0) return RunProgram(VORNSCAN_PROGRAM, arguments, directory);
  std::vector<std::string> wrapped = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                      VORNSCAN_PROGRAM};
  wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
  return RunProgram("/usr/bin/setpriv", wrapped, directory);
}

TEST(UnreadableFolders, AreSkippedAndTheWalkGoesOn) {
  if (geteuid() == 0 && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv";
  TempDir dir;
  const std::string image = GameBoyImage(dir);
  fs::remove_all(dir / "samples");
  WriteFile(dir / "top/a_locked/INSIDE.GB", image);
  WriteFile(dir / "top/b_open/SEEN.GB", image);
  WriteFile(dir / "top/c_unreadable.gb", image);
  // The unprivileged user may enter the test's folder but not the locked one.
  fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
  fs::permissions(dir / "top", fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  fs::permissions(dir / "top/a_locked", fs::perms::none);
  fs::permissions(dir / "top/c_unreadable.gb", fs::perms::none);

  RunResult result = ScanWithoutPrivileges(dir.path(), {"-r", "-ns", "-dir=top"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output.find("INSIDE"), std::string::npos) << result.output;
  // The folder left out is named, and what follows it is still listed.
  EXPECT_NE(result.output.find("Could not read directory top/a_locked/\n"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("SEEN.GB"), std::string::npos) << result.output;
  // A file that cannot be opened is reported and gets no entry.
  EXPECT_NE(result.output.find("Could not open file top/c_unreadable.gb\n"), std::string::npos)
      << result.output;
  fs::permissions(dir / "top/a_locked", fs::perms::owner_all);
}

TEST(UnreadableFolders, ScanDirectoryThatCannotBeReadEndsTheRun) {
  TempDir dir;
  WriteFile(dir / "FILE.GB", GameBoyImage(dir));
  struct Case {
    std::vector<std::string> arguments;
    std::string folder;  // as the message names it
  };
  const Case cases[] = {
      {{"-dir=nowhere"}, "nowhere/"},
      {{"-dir=/nonexistent/roms"}, "/nonexistent/roms/"},
      {{"-r", "-dir=missing/deeper"}, "missing/deeper/"},
      {{"-dir=FILE.GB"}, "FILE.GB/"},
      {{"FILE.GB/*.*"}, "FILE.GB/"},
      {{"-l", "-out=LIST.TXT", "-dir=nowhere"}, "nowhere/"},
  };
  for (const Case& c : cases) {
    RunResult result = RunProgram(VORNSCAN_PROGRAM, c.arguments, dir.path());
    EXPECT_EQ(result.status, 1) << c.arguments.back();
    // One line, and no summary of a scan that never began.
    EXPECT_EQ(result.output, "Could not read directory " + c.folder + "\n") << c.arguments.back();
  }
}

// Makes the folder `name` in the open folder `parent` and returns it open.
int MakeFolderAt(int parent, const std::string& name) {
  if (mkdirat(parent, name.c_str(), 0700) != 0) return -1;
  return openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool WriteFileAt(int folder, const std::string& name, const std::string& bytes) {
  const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && written;
}

// A chain of folders, each inside the one before, built and removed through
// their handles: its paths are longer than the system lets a path be.
class DeepFolders {
 public:
  DeepFolders(const std::string& top, int levels, const std::string& name_stem) {
    folders_.push_back(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int level = 0; level < levels && folders_.back() >= 0; ++level) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "%03d", level);
      names_.push_back(name_stem + suffix);
      folders_.push_back(MakeFolderAt(folders_.back(), names_.back()));
    }
  }
  ~DeepFolders() {
    for (size_t level = folders_.size() - 1; level > 0; --level) {
      for (const std::string& file : files_[level]) unlinkat(folders_[level], file.c_str(), 0);
      close(folders_[level]);
      unlinkat(folders_[level - 1], names_[level - 1].c_str(), AT_REMOVEDIR);
    }
    close(folders_[0]);
  }
  bool ok() const { return folders_.back() >= 0; }
  // Folder `level` (1 is the first made); writes `name` into it.
  bool Write(size_t level, const std::string& name, const std::string& bytes) {
    files_[level].push_back(name);
    return WriteFileAt(folders_[level], name, bytes);
  }
  // The path of folder `level` from the top, ending in "/".
  std::string Path(size_t level) const {
    std::string path;
    for (size_t i = 0; i < level; ++i) path += names_[i] + "/";
    return path;
  }

 private:
  std::vector<int> folders_;
  std::vector<std::string> names_;
  std::map<size_t, std::vector<std::string>> files_;
};

TEST(DeepFolders, FoldersBeyondThePathLimitAreWalkedAndTheirFilesRead) {
  TempDir dir;
  fs::create_directories(dir / "samples");
  sample::WriteSnesSamples(dir / "samples");
  const std::string part1 = ReadFile(dir / "samples/SPLIT.1");
  const std::string part2 = ReadFile(dir / "samples/SPLIT.2");
  // 200 levels of 29-character names: 6000 bytes of path below the top.
  constexpr int kLevels = 200;
  fs::create_directories(dir / "top");
  DeepFolders deep(dir / "top", kLevels, std::string(26, 'n'));
  ASSERT_TRUE(deep.ok());
  ASSERT_GT(deep.Path(kLevels).size(), 4096u);
  for (int level = 1; level <= kLevels; ++level) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.BIN", level);
    ASSERT_TRUE(deep.Write(level, name, std::string(level, 'x')));
  }
  // A split image at the bottom: its second part is found by its whole path.
  ASSERT_TRUE(deep.Write(kLevels, "SPLIT.1", part1));
  ASSERT_TRUE(deep.Write(kLevels, "SPLIT.2", part2));

  RunResult shallow =
      RunProgram(VORNSCAN_PROGRAM, {"-l", "-f", "-ns", "-dir=samples", "SPLIT.*"}, dir.path());
  ASSERT_EQ(shallow.status, 0) << shallow.output;
  RunResult result = RunProgram(VORNSCAN_PROGRAM, {"-r", "-l", "-f", "-dir=top"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output.find("Could not"), std::string::npos) << result.output.substr(0, 2000);
  for (int level = 1; level <= kLevels; ++level) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.BIN", level);
    char line_start[40];
    std::snprintf(line_start, sizeof line_start, "%-12s  %8d ", name, level);
    EXPECT_NE(result.output.find(line_start), std::string::npos) << "level " << level;
  }
  // The split image's entry, checksum of both parts included, is the one it
  // gets where it lies near the top.
  EXPECT_NE(result.output.find(shallow.output), std::string::npos) << shallow.output;
  EXPECT_NE(result.output.find("\nExamined 202 files along with 0 files in 0 archives\n"),
            std::string::npos);
}

TEST(OddFileNames, NamesThatAreNotUtf8PassThroughTheWholeSuite) {
  TempDir dir;
  const std::string image = GameBoyImage(dir);
  fs::remove_all(dir / "samples");
  // Invalid UTF-8: a lone continuation byte, bytes that never occur, a
  // Latin-1 letter, and an overlong encoding of "/".
  const std::vector<std::string> names = {"\x80.gb", "\xff\xfe.gb", "caf\xe9.gb", "\xc0\xaf.gb"};
  for (size_t i = 0; i < names.size(); ++i) {
    std::string bytes = image;
    bytes[0x4000] = static_cast<char>('A' + i);  // a checksum of its own
    WriteFile(dir / ("roms/" + names[i]), bytes);
  }
  RunResult scan = RunProgram(
      VORNSCAN_PROGRAM, {"-l", "-f", "-ns", "-dir=roms", "-out=LIST.TXT", "-compfile=LIST.CMP"},
      dir.path());
  ASSERT_EQ(scan.status, 0) << scan.output;
  const std::string listing = ReadFile(dir / "LIST.TXT");
  std::vector<std::string> lines = test::ListingLines(listing);
  ASSERT_EQ(lines.size(), 2 * names.size());
  // Names are listed as stored, in byte order.
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < sorted.size(); ++i) {
    EXPECT_EQ(lines[2 * i].substr(0, sorted[i].size()), sorted[i]);
  }
  EXPECT_EQ(test::ChainedRecords(ReadFile(dir / "LIST.CMP"), "LIST.TXT").size(), names.size());

  RunResult sift = RunProgram(VORNSIFT_PROGRAM, {"LIST.TXT", "SORTED.TXT"}, dir.path());
  EXPECT_EQ(sift.status, 0);
  EXPECT_EQ(sift.output, "");
  EXPECT_EQ(ReadFile(dir / "SORTED.TXT").size(), listing.size());

  RunResult keep = RunProgram(VORNKEEP_PROGRAM, {"LIST.TXT", "LIST.DB"}, dir.path());
  EXPECT_EQ(keep.status, 0) << keep.output;
  EXPECT_EQ(ReadFile(dir / "LIST.DB").size(), 35 * names.size());
}

}  // namespace
}  // namespace vorn

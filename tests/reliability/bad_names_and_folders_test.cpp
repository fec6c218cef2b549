// Folders that cannot be read, a scan directory that is a file, and file
// names that are not valid UTF-8, through the scanner and on through the
// sorter and the database tool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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
  fs::permissions(dir / "top", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir / "top/a_locked", fs::perms::none);
  fs::permissions(dir / "top/c_unreadable.gb", fs::perms::none);

  RunResult result = ScanWithoutPrivileges(dir.path(), {"-r", "-ns", "-dir=top"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output.find("INSIDE"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("SEEN.GB"), std::string::npos) << result.output;
  // A file that cannot be opened is reported and gets no entry.
  EXPECT_NE(result.output.find("Could not open file top/c_unreadable.gb\n"), std::string::npos)
      << result.output;
  fs::permissions(dir / "top/a_locked", fs::perms::owner_all);
}

TEST(UnreadableFolders, ScanDirectoryThatIsAFileHoldsNothing) {
  TempDir dir;
  WriteFile(dir / "FILE.GB", GameBoyImage(dir));
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"-dir=FILE.GB"}, {"FILE.GB/*.*"}, {"-r", "-dir=missing/deeper"}}) {
    RunResult result = RunProgram(VORNSCAN_PROGRAM, arguments, dir.path());
    EXPECT_EQ(result.status, 0) << arguments[0];
    EXPECT_EQ(result.output.rfind("\nExamined 0 files along with 0 files in 0 archives\n", 0), 0u)
        << result.output;
  }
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
  EXPECT_EQ(sift.status, 1);
  EXPECT_EQ(sift.output, "");
  EXPECT_EQ(ReadFile(dir / "SORTED.TXT").size(), listing.size());

  RunResult keep = RunProgram(VORNKEEP_PROGRAM, {"LIST.TXT", "LIST.DB"}, dir.path());
  EXPECT_EQ(keep.status, 0) << keep.output;
  EXPECT_EQ(ReadFile(dir / "LIST.DB").size(), 35 * names.size());
}

}  // namespace
}  // namespace vorn

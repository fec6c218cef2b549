// Outputs that cannot be written completely (a full disk: /dev/full takes no
// byte) must not pass for success: every program names the file in one line
// and ends with status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/sample_images.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;
using test::RunResult;
using test::TempDir;

struct Case {
  const char* program;
  std::vector<std::string> arguments;
};

TEST(OutputFaults, EveryOutputThatCannotBeWrittenIsNamedAndFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  fs::create_directories(dir / "roms");
  sample::WriteGameBoySamples(dir / "roms");
  // A second copy, so that the sort has a duplicate to write.
  fs::copy_file(dir / "roms/POCKET.GB", dir / "roms/COPY.GB");
  // A listing with checksums, its comparison file, a database and a sorted listing.
  ASSERT_EQ(RunProgram(VORNSCAN_PROGRAM, {"-l", "-f", "-dir=roms", "-out=L.TXT", "-compfile=L.CMP"},
                       dir.path())
                .status,
            0);
  ASSERT_EQ(RunProgram(VORNKEEP_PROGRAM, {"L.TXT", "L.DB"}, dir.path()).status, 0);
  ASSERT_EQ(RunProgram(VORNSIFT_PROGRAM, {"L.TXT", "S.TXT"}, dir.path()).status, 0);
  // A database that knows a cartridge the collection lacks, for the report.
  test::WriteFile(
      dir / "MORE.DB",
      test::ReadFile(dir / "L.DB") + std::string("\xF0\xFF\xFF\xFF\x09", 5) + std::string(30, 'M'));

  const std::vector<Case> cases = {
      {VORNSCAN_PROGRAM, {"-dir=roms", "-out=/dev/full"}},
      {VORNSCAN_PROGRAM, {"-ns", "-dir=roms", "-out=OUT.TXT", "-compfile=/dev/full"}},
      {VORNKEEP_PROGRAM, {"L.TXT", "/dev/full"}},
      {VORNKEEP_PROGRAM, {"-join", "L.DB", "L.DB", "/dev/full"}},
      {VORNKEEP_PROGRAM, {"-show=0", "L.DB", "/dev/full"}},
      {VORNKEEP_PROGRAM, {"-show=0", "-outdb=/dev/full", "L.DB", "SHOWN.TXT"}},
      {VORNSIFT_PROGRAM, {"L.TXT", "/dev/full"}},
      {VORNSIFT_PROGRAM, {"L.TXT", "SORTED.TXT", "-dups=/dev/full"}},
      {VORNSIFT_PROGRAM, {"-join", "S.TXT", "S.TXT", "/dev/full"}},
      {VORNDIFF_PROGRAM, {"L.CMP", "L.CMP", "/dev/full"}},
      {VORNDIFF_PROGRAM, {"-dbfile=MORE.DB", "L.CMP", "/dev/full"}},
  };
  for (const Case& c : cases) {
    std::string command = fs::path(c.program).filename().string();
    for (const std::string& argument : c.arguments) command += " " + argument;
    SCOPED_TRACE(command);
    RunResult result = RunProgram(c.program, c.arguments, dir.path());
    EXPECT_EQ(result.status, 1);
    const std::string message = "Could not write file /dev/full\n";
    ASSERT_GE(result.output.size(), message.size()) << result.output;
    EXPECT_EQ(result.output.substr(result.output.size() - message.size()), message)
        << result.output;
    // Said once, in one line.
    EXPECT_EQ(result.output.find("Could not write"), result.output.size() - message.size());
  }
}

}  // namespace
}  // namespace vorn

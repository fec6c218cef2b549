// makesample's command line: options it does not know are refused with its
// usage, and never taken for the folder to write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::FileExists;
using test::RunProgram;
using test::RunResult;
using test::TempDir;

// Compared as a prefix only, so the lines of the usage text after this one may change freely.
constexpr const char kUsageStart[] = "Usage: makesample [--] DIR\n";

// Runs makesample once per row in a fresh folder, so relative names land there and no row sees
// another's files. Messages are looked for in standard output, where makesample prints its errors
// as well.
TEST(Makesample, OptionsAndFolders) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string output_start;
    std::string folder_made;  // empty: nothing is written
  } cases[] = {
      {{"-h"}, 0, kUsageStart, ""},
      {{"--help"}, 0, kUsageStart, ""},
      {{"-x"}, 1, std::string("makesample: unknown option -x\n") + kUsageStart, ""},
      {{"--version"}, 1, "makesample: unknown option --version\n", ""},
      {{"-"}, 1, "makesample: unknown option -\n", ""},
      {{}, 1, kUsageStart, ""},
      {{"one", "two"}, 1, kUsageStart, ""},
      {{"sample", "-q"}, 1, "makesample: unknown option -q\n", ""},
      {{"--", "-h"}, 0, "Wrote the sample collection to -h\n", "-h"},
      {{"sample"}, 0, "Wrote the sample collection to sample\n", "sample"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    SCOPED_TRACE("makesample" + shown);
    TempDir dir;
    RunResult run = RunProgram(MAKESAMPLE_PROGRAM, c.arguments, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output.rfind(c.output_start, 0), 0u) << run.output;
    for (const char* name :
         {"-h", "--help", "-x", "--version", "-", "one", "two", "sample", "-q"}) {
      // Of these names only `folder_made` may exist, and an empty one matches none. For "sample
      // -q" this shows that "sample" was not written before "-q" was refused.
      EXPECT_EQ(FileExists(dir / name), c.folder_made == name) << name;
    }
    if (!c.folder_made.empty()) {
      // One image inside a subfolder shows that the folder was filled, not just made.
      EXPECT_TRUE(FileExists(dir / (c.folder_made + "/snes/LOROM.SMC")));
    }
  }
}

}  // namespace
}  // namespace vorn

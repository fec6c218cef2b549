// End-to-end runs of vornscan: the help and explanation screens, the errors of
// the option list, and the files the options leave behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::FileExists;
using test::ReadFile;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

using Items = std::vector<std::string>;

// The screens as the user must see them, byte for byte.
std::string ExpectedScreen(const std::string& name) {
  std::string here = __FILE__;
  return ReadFile(here.substr(0, here.rfind('/')) + "/testdata/screen_" + name + ".txt");
}

// Runs vornscan in `directory` with only the given environment entries, so
// that a VORNSCAN of the person running the tests cannot change the result.
RunResult Scan(const std::string& directory, const Items& arguments, Items environment = {}) {
  environment.push_back("PATH=/usr/bin:/bin");
  return test::RunProgram(VORNSCAN_PROGRAM, arguments, directory, environment, true);
}

TEST(Screens, EachOptionShowsItsScreenAndEndsWithStatusZero) {
  struct Case {
    Items arguments;
    std::string screen;
  };
  const Case cases[] = {
      {{"-h"}, "usage"},
      {{"-?"}, "usage"},
      {{"-SNES"}, "snes"},
      {{"-sega"}, "sega"},
      {{"-gb"}, "gb"},
      {{"-N64"}, "n64"},
      // Options before the screen act, the ones after it are never read.
      {{"-l", "-ns", "-gb", "-diz"}, "gb"},
  };
  TempDir dir;
  WriteFile(dir / "game.bin", std::string(1024, 'x'));
  for (const Case& c : cases) {
    const std::string expected = ExpectedScreen(c.screen);
    ASSERT_FALSE(expected.empty()) << c.screen;
    RunResult result = Scan(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 0) << c.arguments.front();
    EXPECT_EQ(result.output, expected) << c.arguments.front();
    EXPECT_EQ(result.errors, "");
  }
}

TEST(Screens, TheUsageTextNamesTheComparer) {
  EXPECT_NE(ExpectedScreen("usage").find("comparing lists with VORNDIFF\n"), std::string::npos);
}

TEST(Screens, OptionsFromTheEnvironmentComeFirst) {
  TempDir dir;
  RunResult result = Scan(dir.path(), {"-h"}, {"VornScan=-n64"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, ExpectedScreen("n64"));
}

TEST(Screens, FilesOpenedBeforeTheScreenStayAndLaterOnesAreNotMade) {
  TempDir dir;
  RunResult result = Scan(dir.path(), {"-out=x.txt", "-h"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(FileExists(dir / "x.txt"));
  EXPECT_EQ(ReadFile(dir / "x.txt"), "");

  result = Scan(dir.path(), {"-l", "-snes", "-out=y.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, ExpectedScreen("snes"));
  EXPECT_FALSE(FileExists(dir / "y.txt"));
}

TEST(OptionErrors, MessageOnStandardOutputAndStatusOne) {
  TempDir dir;
  struct Case {
    Items arguments;
    std::string output;
  };
  const Case cases[] = {
      // (Files that cannot be opened or written: scan/messages_test.cpp.)
      {{"-diz"}, "The -diz option is not yet supported\n"},
      {{"-compfile=cmp.dat", "-ns"},
       "For creating comparison files, you must specify an output file with -out=filename\n"},
  };
  for (const Case& c : cases) {
    RunResult result = Scan(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 1) << c.arguments.front();
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, "");
  }
  // The comparison file made before the check found no listing file does not
  // take its target's place: a failed run leaves no file.
  EXPECT_FALSE(FileExists(dir / "cmp.dat"));
}

TEST(OptionFiles, FirstListingFileWinsAndTheComparisonFileNamesIt) {
  TempDir dir;
  // A folder with nothing the walk lists: the run writes no listing lines.
  WriteFile(dir / "empty/.hidden", "");
  RunResult result = Scan(
      dir.path(), {"-out=cmd.txt", "-compfile=old.cmp", "-compfile=new.cmp", "-dir=empty", "-ns"},
      {"VORNSCAN=-out=env.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(ReadFile(dir / "env.txt"), "");
  EXPECT_FALSE(FileExists(dir / "cmd.txt"));
  EXPECT_EQ(ReadFile(dir / "old.cmp"), "");
  EXPECT_EQ(ReadFile(dir / "new.cmp"), std::string("env.txt\0", 8));
}

}  // namespace
}  // namespace vorn

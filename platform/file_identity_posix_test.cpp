/*
 * Checks which outputs CheckOutputs reports as the same file as an input or another output, using
 * real files, links and missing names in a temporary folder. Existing files meet by device and
 * inode, missing ones by their folder's identity and base name. The table covers plain names,
 * links and very long paths; the later tests cover links whose target does not exist.
 */
#include "platform/file_identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

TEST(FileIdentity, OutputsAreCheckedAgainstInputsAndEachOther) {
  test::TempDir dir;
  const std::string a = dir.path() + "/A.DB";
  // The temporary stream closes at the end of this statement, so the file exists before the links
  // are made.
  std::ofstream(a) << "x";
  fs::create_symlink(a, dir.path() + "/LINK.DB");
  fs::create_hard_link(a, dir.path() + "/HARD.DB");
  const std::string fresh = dir.path() + "/NEW.TXT";
  const std::string fresh_again = dir.path() + "/./NEW.TXT";

  struct Case {
    std::vector<std::string> inputs, outputs;
    OutputClash clash;
    // The output expected in the report, spelled as the caller gave it; empty when nothing
    // clashes.
    std::string output;
  } cases[] = {
      {{a}, {fresh}, OutputClash::kNone, ""},
      {{a}, {a}, OutputClash::kInput, a},
      {{a}, {dir.path() + "/LINK.DB"}, OutputClash::kInput, dir.path() + "/LINK.DB"},
      {{a}, {dir.path() + "/HARD.DB"}, OutputClash::kInput, dir.path() + "/HARD.DB"},
      {{}, {fresh, fresh_again}, OutputClash::kOtherOutput, fresh_again},
      {{}, {fresh, "", dir.path() + "/OTHER.TXT"}, OutputClash::kNone, ""},
      {{dir.path() + "/missing"}, {dir.path() + "/missing"}, OutputClash::kNone, ""},
      {{a}, {dir.path() + "/no/such/folder/x"}, OutputClash::kNone, ""},
      // Paths longer than the system takes in one lookup.
      {{a}, {test::PathPastTheLimit(a)}, OutputClash::kInput, test::PathPastTheLimit(a)},
      {{},
       {fresh, test::PathPastTheLimit(fresh)},
       OutputClash::kOtherOutput,
       test::PathPastTheLimit(fresh)},
  };
  for (const Case& c : cases) {
    OutputCheck check = CheckOutputs(c.inputs, c.outputs);
    // Naming the first output tells the cases apart, so every case needs at least one.
    EXPECT_EQ(check.clash, c.clash) << c.outputs[0];
    EXPECT_EQ(check.output, c.output);
  }
}

TEST(FileIdentity, DanglingLinkIsKnownByItsOwnName) {
  test::TempDir dir;
  fs::create_symlink(dir.path() + "/target", dir.path() + "/dangling");
  // Both spellings lead to the missing name target in one folder, so their identities are equal.
  EXPECT_EQ(CheckOutputs({}, {dir.path() + "/dangling", dir.path() + "/./dangling"}).clash,
            OutputClash::kOtherOutput);
}

// Creating an output through a dangling link creates the link's target: the
// link and the target's own name are one output, and a loop of links is no
// file at all.
TEST(FileIdentity, DanglingLinkLeadsToItsTarget) {
  test::TempDir dir;
  // A relative target is taken from the folder of the link, not from the working directory.
  fs::create_symlink("target.txt", dir.path() + "/dangling");
  // An absolute link to a link: two steps are needed to reach target.txt.
  fs::create_symlink(dir.path() + "/dangling", dir.path() + "/chain");
  EXPECT_EQ(CheckOutputs({}, {dir.path() + "/target.txt", dir.path() + "/dangling"}).clash,
            OutputClash::kOtherOutput);
  EXPECT_EQ(CheckOutputs({}, {dir.path() + "/chain", dir.path() + "/target.txt"}).clash,
            OutputClash::kOtherOutput);
  EXPECT_EQ(CheckOutputs({}, {dir.path() + "/dangling", dir.path() + "/other.txt"}).clash,
            OutputClash::kNone);
  // Following stops after 40 steps. From loop1, 39 steps come round to loop1 again and the 40th
  // ends at loop2, so the identity is the folder plus "loop2", which differs from other.txt.
  fs::create_symlink("loop2", dir.path() + "/loop1");
  fs::create_symlink("loop3", dir.path() + "/loop2");
  fs::create_symlink("loop1", dir.path() + "/loop3");
  EXPECT_EQ(CheckOutputs({}, {dir.path() + "/loop1", dir.path() + "/other.txt"}).clash,
            OutputClash::kNone);
}

}  // namespace
}  // namespace vorn

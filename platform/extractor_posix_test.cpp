// Reading archives through the platform's readers, with archives made by the
// real tools (zip, arj) and by the stored-method builders (LHA, RAR).
#include "platform/extractor.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/archive_members.h"
#include "platform/platform.h"
#include "tests/support/archive_builders.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A directory iterator gives names in no specified order, so they are sorted to make comparisons
// stable.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test a fresh source tree, an empty destination folder and helpers to make and read
// archives. The archives are written beside src and files, so they never mix with what is
// extracted.
class Extract : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sizes 5000, 100 and 200 are chosen for the 250-byte budget used below.
    WriteFile(dir / "src/sub/BIG.BIN", std::string(5000, 'b'));
    WriteFile(dir / "src/SMALL.BIN", std::string(100, 's'));
    WriteFile(dir / "src/OTHER.TXT", "other");
    WriteFile(dir / "src/LAST.BIN", std::string(200, 'l'));
    // ExtractMembers opens the destination but does not make it; without this folder every read
    // would end as kUnreadable.
    ASSERT_EQ(mkdir((dir / "files").c_str(), 0700), 0);
  }
  void Make(const std::string& tool, const std::vector<std::string>& arguments) {
    // The tool runs inside src, so member names are relative to it and "../a.zip" lands one level
    // up.
    test::RunResult made = test::RunProgram(tool, arguments, dir / "src");
    // A fatal assertion in a helper leaves only the helper: the failure is recorded, but the
    // calling test goes on.
    ASSERT_EQ(made.status, 0) << made.output << made.errors;
  }
  ArchiveOutcome Read(ArchiveKind kind, const std::string& archive, uint64_t budget) {
    return ExtractMembers(
        kind, archive, dir / "staging", dir / "files",
        [](const std::string& name) { return name.find(".BIN") != std::string::npos; }, budget);
  }
  TempDir dir;
};

TEST_F(Extract, OnlyWantedMembersLandFlatAndAMemberPastTheBudgetIsNamed) {
  Make("/usr/bin/zip", {"-qr", "../a.zip", "sub", "SMALL.BIN", "OTHER.TXT", "LAST.BIN"});
  Make("/usr/bin/arj",
       {"a", "-y", "-r", "../a.arj", "sub/BIG.BIN", "SMALL.BIN", "OTHER.TXT", "LAST.BIN"});
  // The members are in the same order as in the archives made by the tools, because failed_members
  // is compared in archive order for every kind.
  const std::vector<test::Member> members = {{"sub/BIG.BIN", std::string(5000, 'b')},
                                             {"SMALL.BIN", std::string(100, 's')},
                                             {"OTHER.TXT", "other"},
                                             {"LAST.BIN", std::string(200, 'l')}};
  WriteFile(dir / "a.lzh", test::StoredLha(members));
  WriteFile(dir / "a.rar", test::StoredRar(members));
  struct Case {
    ArchiveKind kind;
    std::string archive;
  };
  // Read in process, an archive is found by a path of any length.
  for (const Case& c :
       {Case{kZip, dir / "a.zip"}, Case{kLzh, dir / "a.lzh"}, Case{kRar, dir / "a.rar"},
        Case{kArj, dir / "a.arj"}, Case{kRar, test::PathPastTheLimit(dir / "a.rar")}}) {
    // Cut to 200 characters, since the last case has a path longer than the system's limit and
    // would flood the output.
    SCOPED_TRACE(c.archive.substr(0, 200));
    // Everything fits.
    ArchiveOutcome all = Read(c.kind, c.archive, UINT64_MAX);
    EXPECT_EQ(all.status, ArchiveStatus::kRead);
    // OTHER.TXT was left out because it was not wanted, and that is not a failure.
    EXPECT_EQ(all.failed_members, std::vector<std::string>{});
    EXPECT_EQ(Names(dir / "files"), (std::vector<std::string>{"BIG.BIN", "LAST.BIN", "SMALL.BIN"}));
    EXPECT_EQ(ReadFile(dir / "files/BIG.BIN"), std::string(5000, 'b'));
    struct stat st;
    ASSERT_EQ(stat((dir / "files/BIG.BIN").c_str(), &st), 0);
    // The mode does not come from the archive: LandMember sets owner read and write after the
    // rename.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(test::FileExists(dir / "staging"));
    // Emptied so that files left from the unlimited read cannot pass for results of the tight one.
    std::filesystem::remove_all(dir / "files");
    std::filesystem::create_directory(dir / "files");

    // 250 bytes: BIG.BIN does not fit; SMALL.BIN does, and then LAST.BIN
    // (200 bytes) no longer fits beside it.
    ArchiveOutcome tight = Read(c.kind, c.archive, 250);
    // Members that fail do not change the status of the archive, which was still read to its end.
    EXPECT_EQ(tight.status, ArchiveStatus::kRead);
    // BIG.BIN needs 5000 of 250 bytes and fails without using up the budget. SMALL.BIN then takes
    // 100, and the 150 left are too few for the 200 of LAST.BIN.
    EXPECT_EQ(tight.failed_members, (std::vector<std::string>{"BIG.BIN", "LAST.BIN"}));
    EXPECT_EQ(Names(dir / "files"), std::vector<std::string>{"SMALL.BIN"});
    std::filesystem::remove_all(dir / "files");
    std::filesystem::create_directory(dir / "files");
  }
}

TEST_F(Extract, WhatIsNoArchiveOrAMissingProgramIsTheArchivesFailure) {
  WriteFile(dir / "not.zip", "this is no archive at all");
  EXPECT_EQ(Read(kZip, dir / "not.zip", UINT64_MAX).status, ArchiveStatus::kUnreadable);
  EXPECT_EQ(Read(kZip, dir / "missing.zip", UINT64_MAX).status, ArchiveStatus::kUnreadable);
  // The same bytes give another status here because this kind is read by an external program: it
  // starts, then fails on the file as a whole.
  EXPECT_EQ(Read(kArj, dir / "not.zip", UINT64_MAX).status, ArchiveStatus::kFailed);
  EXPECT_EQ(Names(dir / "files"), std::vector<std::string>{});
}

TEST(MemberBaseName, IsTheLastPieceOfThePathOrNothingWhenThatIsNoUsableName) {
  using namespace std::string_literals;
  // Each pair is a path and the expected name. The s suffix keeps the full length of a literal
  // with a NUL in it; a plain literal would be cut at that byte.
  const std::pair<std::string, std::string> cases[] = {
      {"A.BIN", "A.BIN"},
      {"dir/sub/A.BIN", "A.BIN"},
      {"../../A.BIN", "A.BIN"},
      {"/tmp/A.BIN", "A.BIN"},
      {"dir\\A.BIN", "dir\\A.BIN"},  // a backslash is part of the name here
      {"", ""},
      {"dir/", ""},
      {".", ""},
      {"dir/..", ""},
      // A NUL byte would cut the name short where it is used: "A.SMC" would
      // land, though "A.SMC\0.TXT" was the name the patterns saw.
      {"A.SMC\0.TXT"s, ""},
      {"dir/.\0"s, ""},
      {"\0"s, ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(MemberBaseName(path), name) << path;
}

}  // namespace
}  // namespace vorn

// The four programs on one sample collection: two scans of overlapping trees
// compared by vorndiff, the listing sorted by vornsift, and a database made by
// vornkeep that vorndiff and vornscan then use.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "refdata/comparison_record.h"
#include "tests/support/listing_entries.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::Entries;
using test::EntryOf;
using test::ReadFile;
using test::RunProgram;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

std::string Golden(const std::string& name) {
  const std::string here = __FILE__;
  return ReadFile(here.substr(0, here.rfind('/')) + "/testdata/" + name);
}

class Suite : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunProgram(MAKESAMPLE_PROGRAM, {dir / "A"}).status, 0);
    std::filesystem::copy(dir / "A", dir / "B", std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(dir / "B/genesis");
    WriteFile(dir / "B/misc/EXTRA.BIN", std::string(40000, 'x'));
    for (const char* tree : {"A", "B"}) {
      std::string name = tree;
      RunResult scan = Run(VORNSCAN_PROGRAM, {"-r", "-dir=" + name, "-out=" + name + ".TXT",
                                              "-compfile=" + name + ".CMP"});
      ASSERT_EQ(scan.status, 0) << scan.output;
      if (name == "A") a_screen = scan.output;
    }
    a_listing = ReadFile(dir / "A.TXT");
  }

  RunResult Run(const std::string& program, const std::vector<std::string>& arguments) {
    return RunProgram(program, arguments, dir.path(), {"VORNSCAN="});
  }

  TempDir dir;
  std::string a_screen;
  std::string a_listing;
};

TEST_F(Suite, ScanListsEveryFamilyOnScreenInTheListingAndInTheComparisonFile) {
  // Every family, split and unknown files, names with brackets and longer
  // than the column.
  EXPECT_EQ(a_screen, Golden("sample_listing.txt"));
  EXPECT_EQ(a_listing, test::WithCrLf(a_screen));
  // One record per entry, in listing order: where it starts and ends in the
  // listing file, and the checksum its second line shows.
  const std::string comparison = ReadFile(dir / "A.CMP");
  const std::string head("A.TXT", 6);
  ASSERT_EQ(comparison.compare(0, head.size(), head), 0);
  const std::vector<std::string> entries = Entries(a_listing);
  ASSERT_EQ(comparison.size(), head.size() + entries.size() * kComparisonRecordSize);
  uint32_t position = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    ComparisonRecord record = DecodeComparisonRecord(reinterpret_cast<const unsigned char*>(
        comparison.data() + head.size() + i * kComparisonRecordSize));
    EXPECT_EQ(record.entry_start, position);
    EXPECT_EQ(record.entry_end, position + entries[i].size());
    const size_t checksum_at = entries[i].find("Checksum=0x");
    ASSERT_NE(checksum_at, std::string::npos) << entries[i];
    EXPECT_EQ(record.checksum, std::stoul(entries[i].substr(checksum_at + 11, 8), nullptr, 16))
        << entries[i];
    position = record.entry_end;
  }
}

TEST_F(Suite, DiffOfTwoScansHoldsWhatEachTreeLacks) {
  RunResult diff = Run(VORNDIFF_PROGRAM, {"A.CMP", "B.CMP", "D.TXT"});
  EXPECT_EQ(diff.status, 0);
  EXPECT_EQ(diff.output, "");
  // The three Genesis files share one checksum: they come in the reverse of
  // their listing order.
  EXPECT_EQ(ReadFile(dir / "D.TXT"),
            "Files in A.TXT that aren't in B.TXT :\r\n" + EntryOf(a_listing, "GENSAMPL.SMD") +
                EntryOf(a_listing, "GENSAMPL.MGD") + EntryOf(a_listing, "GENSAMPL.BIN") +
                "\r\nFiles in B.TXT that aren't in A.TXT :\r\n" +
                EntryOf(ReadFile(dir / "B.TXT"), "EXTRA.BIN"));
}

TEST_F(Suite, SortedListingHoldsEveryEntryAndTheDuplicates) {
  RunResult sift = Run(VORNSIFT_PROGRAM, {"A.TXT", "S.TXT", "-dups=DUPS.TXT"});
  EXPECT_EQ(sift.status, 0);
  std::vector<std::string> before = Entries(a_listing), after = Entries(ReadFile(dir / "S.TXT"));
  ASSERT_EQ(after.size(), before.size());
  EXPECT_NE(after, before);
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  std::string duplicates = ReadFile(dir / "DUPS.TXT");
  for (const char* name : {"GENSAMPL.BIN", "GENSAMPL.MGD", "GENSAMPL.SMD"}) {
    EXPECT_NE(duplicates.find(EntryOf(a_listing, name)), std::string::npos) << name;
  }

  // Joined with the other tree's sorted listing, every entry of both is kept.
  Run(VORNSIFT_PROGRAM, {"B.TXT", "S2.TXT"});
  RunResult join = Run(VORNSIFT_PROGRAM, {"-join", "S.TXT", "S2.TXT", "J.TXT"});
  EXPECT_EQ(join.status, 0);
  std::vector<std::string> joined = Entries(ReadFile(dir / "J.TXT"));
  std::vector<std::string> both = Entries(ReadFile(dir / "S.TXT") + ReadFile(dir / "S2.TXT"));
  std::sort(joined.begin(), joined.end());
  std::sort(both.begin(), both.end());
  EXPECT_EQ(joined.size(), before.size() + Entries(ReadFile(dir / "B.TXT")).size());
  EXPECT_EQ(joined, both);
}

TEST_F(Suite, DatabaseOfOneTreeNamesWhatTheOtherLacks) {
  RunResult keep = Run(VORNKEEP_PROGRAM, {"A.TXT", "A.DB"});
  ASSERT_EQ(keep.status, 0) << keep.output;
  RunResult report = Run(VORNDIFF_PROGRAM, {"-dbfile=A.DB", "B.CMP"});
  EXPECT_EQ(report.output, "SGEN      |MARSH RALLY CHAMPIONSHIP      |0xCF2FDE75|\n");

  // Scanned with the database, the Genesis images show its title in place
  // of their checksum.
  RunResult scan = Run(VORNSCAN_PROGRAM, {"-l", "-ns", "-db=A.DB", "-dir=A/genesis"});
  EXPECT_EQ(scan.status, 0);
  EXPECT_EQ(scan.output.find("Checksum="), std::string::npos) << scan.output;
  EXPECT_NE(scan.output.find("[MARSH RALLY CHAMPIONSHIP      ]\n"), std::string::npos)
      << scan.output;
}

}  // namespace
}  // namespace vorn

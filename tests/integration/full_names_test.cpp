// A listing with whole names (vornscan -fullnames) read by the companion
// programs: long paths, spaces, brackets and unknown files in the name column
// move every later field to the right, and vornkeep, vornsift and vorndiff
// find the fields by their brackets all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/listing_entries.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::Entries;
using test::EntryOf;
using test::ReadFile;
using test::RunProgram;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

std::vector<std::string> Sorted(std::vector<std::string> entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}

class FullNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunProgram(MAKESAMPLE_PROGRAM, {dir / "A"}).status, 0);
    // A second copy of a cartridge under a long name: a duplicate for vornsift.
    fs::copy_file(dir / "A/snes/LOROM.SFC",
                  dir / "A/snes/Vorn Sample LoROM Adventure [!] (USA) (Rev 1).sfc");
    // Unknown files with long names, with and without spaces.
    WriteFile(dir / "A/misc/Notes about the whole collection, long.txt", "notes");
    WriteFile(dir / "A/misc/unknown-file-with-a-long-name-and-no-spaces.bin", "unknown");
    for (const auto& entry : fs::recursive_directory_iterator(dir / "A")) {
      if (entry.is_regular_file()) test::SetFixtureDate(entry.path());
    }
    fs::copy(dir / "A", dir / "B", fs::copy_options::recursive);
    fs::remove_all(dir / "B/genesis");
    WriteFile(dir / "B/misc/An extra file that only the second tree holds.bin", "extra");
    test::SetFixtureDate(dir / "B/misc/An extra file that only the second tree holds.bin");

    for (const char* tree : {"A", "B"}) {
      const std::string name = tree;
      RunResult scan =
          Run(VORNSCAN_PROGRAM, {"-fullnames", "-l", "-f", "-r", "-dir=" + name,
                                 "-out=" + name + ".TXT", "-compfile=" + name + ".CMP"});
      ASSERT_EQ(scan.status, 0) << scan.output;
    }
    a_listing = ReadFile(dir / "A.TXT");
  }

  RunResult Run(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {"VORNSCAN="}) {
    return RunProgram(program, arguments, dir.path(), environment);
  }

  TempDir dir;
  std::string a_listing;
};

TEST_F(FullNames, TheListingHoldsWholePaths) {
  const std::string first_line =
      "snes/Vorn Sample LoROM Adventure (!) (USA) (Rev 1).sfc    262144 05-03-97  [SNES/02/USA] "
      "[VORN SAMPLE LOROM             ]\r\n";
  EXPECT_EQ(EntryOf(a_listing, "snes/Vorn Sample LoROM Adventure (!) (USA) (Rev 1).sfc")
                .substr(0, first_line.size()),
            first_line);
  EXPECT_NE(EntryOf(a_listing, "misc/unknown-file-with-a-long-name-and-no-spaces.bin"), "");
  EXPECT_NE(EntryOf(a_listing, "README.TXT  "), "");  // short names are padded to 12
  // The default from the environment gives the same listing.
  RunResult from_environment =
      Run(VORNSCAN_PROGRAM, {"-l", "-f", "-r", "-dir=A"}, {"VORNSCAN=-fullnames"});
  EXPECT_EQ(test::WithCrLf(from_environment.output), a_listing);
}

TEST_F(FullNames, VornkeepMakesTheDatabaseThatTheCutNamesGive) {
  ASSERT_EQ(Run(VORNSCAN_PROGRAM, {"-l", "-f", "-r", "-dir=A", "-out=CUT.TXT"}).status, 0);
  RunResult whole = Run(VORNKEEP_PROGRAM, {"A.TXT", "A.DB"});
  ASSERT_EQ(whole.status, 0) << whole.output;
  ASSERT_EQ(Run(VORNKEEP_PROGRAM, {"CUT.TXT", "CUT.DB"}).status, 0);
  EXPECT_NE(ReadFile(dir / "A.DB"), "");
  EXPECT_EQ(ReadFile(dir / "A.DB"), ReadFile(dir / "CUT.DB"));
}

TEST_F(FullNames, VornsiftSortsEveryEntryAndFindsTheDuplicates) {
  RunResult sift = Run(VORNSIFT_PROGRAM, {"A.TXT", "S.TXT", "-dups=DUPS.TXT"});
  EXPECT_EQ(sift.output, "");
  EXPECT_EQ(sift.status, 0);
  const std::vector<std::string> sorted = Entries(ReadFile(dir / "S.TXT"));
  EXPECT_EQ(Sorted(sorted), Sorted(Entries(a_listing)));
  // Runs of equal keys (console type and the first 13 characters of the
  // title), each in listing order.
  EXPECT_EQ(ReadFile(dir / "DUPS.TXT"),
            EntryOf(a_listing, "genesis/GENSAMPL.BIN") +
                EntryOf(a_listing, "genesis/GENSAMPL.MGD") +
                EntryOf(a_listing, "genesis/GENSAMPL.SMD") + EntryOf(a_listing, "snes/HIROM.SFC") +
                EntryOf(a_listing, "snes/HIROM.SWC") + EntryOf(a_listing, "snes/LOROM.SFC") +
                EntryOf(a_listing, "snes/LOROM.SMC") +
                EntryOf(a_listing, "snes/Vorn Sample LoROM Adventure (!) (USA) (Rev 1).sfc"));
  // Joined with the other tree's sorted listing, every entry of both is kept.
  ASSERT_EQ(Run(VORNSIFT_PROGRAM, {"B.TXT", "S2.TXT"}).status, 0);
  EXPECT_EQ(Run(VORNSIFT_PROGRAM, {"-join", "S.TXT", "S2.TXT", "J.TXT"}).status, 0);
  EXPECT_EQ(Sorted(Entries(ReadFile(dir / "J.TXT"))),
            Sorted(Entries(ReadFile(dir / "S.TXT") + ReadFile(dir / "S2.TXT"))));
}

TEST_F(FullNames, VorndiffCopiesTheWholeEntriesThatEachTreeLacks) {
  RunResult diff = Run(VORNDIFF_PROGRAM, {"A.CMP", "B.CMP", "D.TXT"});
  EXPECT_EQ(diff.output, "");
  EXPECT_EQ(diff.status, 0);
  const std::string b_listing = ReadFile(dir / "B.TXT");
  EXPECT_EQ(
      ReadFile(dir / "D.TXT"),
      "Files in A.TXT that aren't in B.TXT :\r\n" + EntryOf(a_listing, "genesis/GENSAMPL.SMD") +
          EntryOf(a_listing, "genesis/GENSAMPL.MGD") + EntryOf(a_listing, "genesis/GENSAMPL.BIN") +
          "\r\nFiles in B.TXT that aren't in A.TXT :\r\n" +
          EntryOf(b_listing, "misc/An extra file that only the second tree holds.bin"));
}

}  // namespace
}  // namespace vorn

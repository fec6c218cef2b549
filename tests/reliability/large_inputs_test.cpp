// A million entries that all share one key: the sorts of vornsift, vornkeep
// and vorndiff must stay O(n log n) (a sorted-list insertion would walk the
// whole list for every entry) and keep every entry the order defines.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/record_files.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::ReadFile;
using test::RunProgram;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

constexpr int kEntries = 1000000;

// The whole of a large file in one read.
std::string ReadLarge(const std::string& path) {
  std::string bytes(std::filesystem::file_size(path), '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// One-line entries whose file names differ and whose keys (type and name)
// are all the same.
std::string EqualKeyEntry(int i) {
  char line[32];
  std::snprintf(line, sizeof line, "%07d [SNES/] [SAME]\r\n", i);
  return line;
}

TEST(MillionEqualKeys, VornsiftSortsAndFindsEveryDuplicate) {
  TempDir dir;
  constexpr size_t kLength = 24;  // every entry's length
  std::string listing(kEntries * kLength, '\0');
  std::string reversed(kEntries * kLength, '\0');
  for (int i = 0; i < kEntries; ++i) {
    const std::string entry = EqualKeyEntry(i);
    listing.replace(i * kLength, kLength, entry);
    // Equal whole keys: each entry goes before the earlier ones.
    reversed.replace((kEntries - 1 - i) * kLength, kLength, entry);
  }
  WriteFile(dir / "BIG.TXT", listing);
  RunResult result =
      RunProgram(VORNSIFT_PROGRAM, {"BIG.TXT", "SORTED.TXT", "-dups=DUPS.TXT"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_TRUE(ReadLarge(dir / "SORTED.TXT") == reversed);
  EXPECT_TRUE(ReadLarge(dir / "DUPS.TXT") == reversed);
}

TEST(MillionEqualKeys, VornkeepKeepsOneRecordOfAMillionEqualChecksums) {
  TempDir dir;
  std::string listing;
  const std::string entry = "G [SNES/] [FIRST]\r\n[] [] [Checksum=0x12345678]\r\n";
  const std::string later = "G [SNES/] [LATER]\r\n[] [] [Checksum=0x12345678]\r\n";
  listing.reserve(kEntries * entry.size());
  listing += entry;
  for (int i = 1; i < kEntries; ++i) listing += later;
  WriteFile(dir / "BIG.TXT", listing);
  RunResult result = RunProgram(VORNKEEP_PROGRAM, {"BIG.TXT", "BIG.DB"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.output;
  const std::string database = ReadFile(dir / "BIG.DB");
  ASSERT_EQ(database.size(), 35u);
  // The first entry of the checksum gives the record.
  EXPECT_EQ(database.substr(5, 6), "FIRST]");
}

TEST(MillionEqualKeys, VorndiffComparesAMillionRecordsOfOneChecksum) {
  TempDir dir;
  const std::string entry = "GAME [SNES/] [SAME]\r\n";
  const uint32_t entries = kEntries;
  std::string listing, same;
  for (uint32_t i = 0; i < entries; ++i) {
    listing += entry;
    same += test::ComparisonRecordBytes(i * 21, (i + 1) * 21, 5);
  }
  WriteFile(dir / "ONE.TXT", listing);
  WriteFile(dir / "TWO.TXT", listing + "ODD  [SNES/] [OTHER]\r\n");
  WriteFile(dir / "ONE.CMP", test::ComparisonFile("ONE.TXT", {}) + same);
  WriteFile(dir / "TWO.CMP", test::ComparisonFile("TWO.TXT", {}) + same +
                                 test::ComparisonRecordBytes(entries * 21, entries * 21 + 22, 9));
  RunResult result = RunProgram(VORNDIFF_PROGRAM, {"ONE.CMP", "TWO.CMP", "DIFF.TXT"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(ReadFile(dir / "DIFF.TXT"),
            "Files in ONE.TXT that aren't in TWO.TXT :\r\n"
            "\r\nFiles in TWO.TXT that aren't in ONE.TXT :\r\nODD  [SNES/] [OTHER]\r\n");
}

}  // namespace
}  // namespace vorn

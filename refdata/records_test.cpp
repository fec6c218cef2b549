/*
 * Pins down the byte layouts of database and comparison records and the tables that name consoles.
 * Records are encoded, compared with bytes written out by hand and decoded again, then read from
 * streams that end in a piece too short to be a record. A comparison file is read in two steps on
 * one stream, the head first and the records from where it ends. The console tests match type
 * numbers with codes and report names, and DAT header names with types.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "refdata/comparison_record.h"
#include "refdata/console_type.h"
#include "refdata/database_record.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

TEST(DatabaseRecord, StoresChecksumTypeAndTitleLittleEndian) {
  DatabaseRecord record;
  record.checksum = 0x0012ABCD;
  record.console_type = 12;
  // The title fills its 30 bytes with trailing spaces, and the literal's terminating zero is not
  // copied.
  std::memcpy(record.title.data(), "SUPER GAME                    ", 30);
  unsigned char bytes[kDatabaseRecordSize];
  EncodeDatabaseRecord(record, bytes);
  // The checksum comes lowest byte first, so 0x0012ABCD gives CD AB 12 00; the type 12 follows as
  // 0C, and the title starts at offset 5.
  const unsigned char head[] = {0xCD, 0xAB, 0x12, 0x00, 0x0C};
  EXPECT_EQ(0, std::memcmp(bytes, head, sizeof head));
  EXPECT_EQ(0, std::memcmp(bytes + 5, "SUPER GAME                    ", 30));

  DatabaseRecord back = DecodeDatabaseRecord(bytes);
  EXPECT_EQ(back.checksum, record.checksum);
  EXPECT_EQ(back.console_type, record.console_type);
  EXPECT_EQ(back.title, record.title);
}

TEST(ComparisonRecord, RoundTripsThreeLittleEndianNumbers) {
  ComparisonRecord record{162, 324, 0xDEADBEEF};
  unsigned char bytes[kComparisonRecordSize];
  EncodeComparisonRecord(record, bytes);
  // 324 is 0x144, or 256 + 68, and so is stored as 44 01 00 00.
  const unsigned char expected[] = {162, 0, 0, 0, 0x44, 1, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE};
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof expected));
  ComparisonRecord back = DecodeComparisonRecord(bytes);
  EXPECT_EQ(back.entry_start, 162u);
  EXPECT_EQ(back.entry_end, 324u);
  EXPECT_EQ(back.checksum, 0xDEADBEEFu);
}

TEST(DatabaseRecord, ReadFromAStreamUpToTheLastWholeRecord) {
  // Two records and a trailing piece of 34 bytes, which is no record.
  std::FILE* file = test::FileWith(test::DatabaseRecordBytes(0x0012ABCD, 12, "SUPER GAME") +
                                   test::DatabaseRecordBytes(0xFFFFFFFE, 99, std::string(30, 'T')) +
                                   std::string(34, 'x'));
  DatabaseRecord record;
  ASSERT_TRUE(ReadDatabaseRecord(file, record));
  EXPECT_EQ(record.checksum, 0x0012ABCDu);
  EXPECT_EQ(record.console_type, 12);
  EXPECT_EQ(std::string(record.title.data(), 30), "SUPER GAME" + std::string(20, ' '));
  // The second record has a type outside the console table and a title without padding; reading
  // hands both on unchecked.
  ASSERT_TRUE(ReadDatabaseRecord(file, record));
  EXPECT_EQ(record.checksum, 0xFFFFFFFEu);
  EXPECT_EQ(record.console_type, 99);
  EXPECT_FALSE(ReadDatabaseRecord(file, record));
  EXPECT_EQ(record.checksum, 0xFFFFFFFEu);  // left as it was
  std::fclose(file);
}

TEST(ComparisonHead, IsTheBaseNameAndAZeroByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"list.txt", "list.txt"},
      {"out/lists/list.txt", "list.txt"},
      {"/abs/list.txt", "list.txt"},
      // No drive letters on this host, and a backslash is part of a name.
      {"c:list.txt", "c:list.txt"},
      {"a\\b.txt", "a\\b.txt"},
      {"dir/", ""},
  };
  for (const auto& [listing_name, base] : cases) {
    EXPECT_EQ(ListingBaseName(listing_name), base) << listing_name;
    // The zero byte is part of the head, so a name ending in a slash still gives a head of one
    // byte.
    EXPECT_EQ(ComparisonHead(listing_name), base + std::string(1, '\0')) << listing_name;
  }
}

TEST(ComparisonFile, HeadOfAnyLengthThenWholeRecords) {
  const std::string long_name(300, 'n');
  struct Case {
    std::string bytes;
    std::string head;
    size_t records;
  };
  // More records than one read of the reader takes, with a trailing piece.
  std::vector<ComparisonRecord> many;
  // Record i covers 162 * i to 162 * (i + 1), so neighbours touch and the last ends at 3240000,
  // well within 32 bits.
  for (uint32_t i = 0; i < 20000; ++i) many.push_back({162 * i, 162 * (i + 1), i});
  const Case cases[] = {
      {test::ComparisonFile("A.TXT", {{0, 162, 7}, {162, 324, 8}}) + "xyz", "A.TXT", 2},
      {test::ComparisonFile("B.TXT", many) + "12345678901", "B.TXT", 20000},
      {test::ComparisonFile(long_name, {{0, 162, 7}}), long_name, 1},
      {test::ComparisonFile("", {}), "", 0},
      {"NO-ZERO-BYTE", "NO-ZERO-BYTE", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    std::FILE* file = test::FileWith(c.bytes);
    // The head has to be read first, as it moves the stream to the first record. Without a zero
    // byte the whole file is taken as the head and no records are left.
    EXPECT_EQ(ReadComparisonHead(file), c.head);
    std::vector<ComparisonRecord> records;
    EXPECT_TRUE(ReadComparisonRecords(file, records));
    uint32_t previous_end = 0;
    for (const ComparisonRecord& record : records) {
      // Since the entries touch, a record lost, repeated or shifted where two reads meet breaks
      // this chain, which the count alone might not show. The 11 bytes after the long file are one
      // short of a record.
      EXPECT_EQ(record.entry_start, previous_end);
      previous_end = record.entry_end;
    }
    EXPECT_EQ(records.size(), c.records) << c.head.substr(0, 20);
    std::fclose(file);
  }
}

// A read error is no end of file: a stream on a folder opens, but every read
// fails (EISDIR).
TEST(ComparisonFile, AReadErrorIsReported) {
  test::TempDir dir;
  std::FILE* folder = std::fopen(dir.path().c_str(), "r");
  ASSERT_NE(folder, nullptr);
  std::vector<ComparisonRecord> records;
  EXPECT_FALSE(ReadComparisonRecords(folder, records));
  EXPECT_TRUE(records.empty());
  std::fclose(folder);
}

// A number outside the table is shown as a signed byte, padded to four characters: 200 becomes 200
// - 256 = -56, and 128 becomes -128. The report name for such a number is "Unknown".
TEST(ConsoleType, CodesAndReportNames) {
  struct Case {
    uint8_t number;
    const char* code;
    const char* diff_name;
  } cases[] = {
      {1, "AT26", "Atari 2600|"}, {4, "GG  ", "Game Gear |"},   {6, "NES ", "NES       |"},
      {9, "GB  ", "Gameboy   |"}, {12, "SNES", "SNES      |"},  {99, "99  ", "Unknown   |"},
      {0, "0   ", "Unknown   |"}, {200, "-56 ", "Unknown   |"}, {128, "-128", "Unknown   |"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypeCodeOfRecord(c.number), c.code) << int(c.number);
    EXPECT_EQ(FindConsoleType(static_cast<int8_t>(c.number)).diff_name, c.diff_name)
        << int(c.number);
  }
  for (int n = 1; n <= 12; ++n) {
    // Number n has to sit at index n - 1. The widths are fixed as well: four characters for a
    // code, ten and a bar for a report name.
    EXPECT_EQ(kConsoleTypes[n - 1].number, n);
    EXPECT_EQ(kConsoleTypes[n - 1].code.size(), 4u);
    EXPECT_EQ(kConsoleTypes[n - 1].diff_name.size(), 11u);
  }
}

// A suffix in parentheses does not change the console, but further words do: "Game Boy Color" must
// not match "Game Boy". Case counts too.
TEST(ConsoleType, OfADatByItsHeaderName) {
  const std::pair<const char*, ConsoleType> cases[] = {
      {"Nintendo - Super Nintendo Entertainment System", kSuperNintendo},
      {"Nintendo - Super Nintendo Entertainment System (Parent-Clone)", kSuperNintendo},
      {"Nintendo - Nintendo Entertainment System (Headered)", kNes},
      {"Atari - Lynx", kLynx},
      {"NEC - PC Engine - TurboGrafx-16", kPcEngine},
      {"Nintendo - Game Boy", kGameBoy},
      {"Nintendo - Game Boy Color", kUnknownConsole},  // another console
      {"Nintendo - Game Boy Advance (Multiboot)", kUnknownConsole},
      {"nintendo - game boy", kUnknownConsole},
      {"Nintendo - Nintendo 64DD", kUnknownConsole},
      {"Headerless", kUnknownConsole},
      {"", kUnknownConsole},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(ConsoleTypeOfDat(name), type) << name;
  // Every family once, each name told apart from the others.
  for (size_t i = 0; i < kDatConsoleNames.size(); ++i) {
    // Both tables must keep the same order, so an entry added to one needs its partner at the same
    // index in the other.
    EXPECT_EQ(kDatConsoleNames[i].type, kConsoleTypes[i].number);
    // Looking up each name in turn shows that no entry is taken for another, as could happen where
    // one name contains another.
    EXPECT_EQ(ConsoleTypeOfDat(kDatConsoleNames[i].name), kDatConsoleNames[i].type);
  }
}

}  // namespace
}  // namespace vorn

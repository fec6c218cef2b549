#include <gtest/gtest.h>

#include <cstring>

#include "refdata/comparison_record.h"
#include "refdata/console_type.h"
#include "refdata/database_record.h"

namespace vorn {
namespace {

TEST(DatabaseRecord, StoresChecksumTypeAndTitleLittleEndian) {
  DatabaseRecord record;
  record.checksum = 0x0012ABCD;
  record.console_type = 12;
  std::memcpy(record.title.data(), "SUPER GAME                    ", 30);
  unsigned char bytes[kDatabaseRecordSize];
  EncodeDatabaseRecord(record, bytes);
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
  const unsigned char expected[] = {162, 0, 0, 0, 0x44, 1, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE};
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof expected));
  ComparisonRecord back = DecodeComparisonRecord(bytes);
  EXPECT_EQ(back.entry_start, 162u);
  EXPECT_EQ(back.entry_end, 324u);
  EXPECT_EQ(back.checksum, 0xDEADBEEFu);
}

TEST(ConsoleType, CodesAndReportNames) {
  struct Case {
    uint8_t number;
    const char* code;
    const char* diff_name;
  } cases[] = {
      {1, "AT26", "Atari 2600|"}, {4, "GG  ", "Game Gear |"}, {6, "NES ", "NES       |"},
      {9, "GB  ", "Gameboy   |"}, {12, "SNES", "SNES      |"}, {99, "99  ", "Unknown   |"},
      {0, "0   ", "Unknown   |"}, {200, "-56 ", "Unknown   |"}, {128, "-128", "Unknown   |"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypeCodeOfRecord(c.number), c.code) << int(c.number);
    EXPECT_EQ(FindConsoleType(static_cast<int8_t>(c.number)).diff_name, c.diff_name)
        << int(c.number);
  }
  for (int n = 1; n <= 12; ++n) {
    EXPECT_EQ(kConsoleTypes[n - 1].number, n);
    EXPECT_EQ(kConsoleTypes[n - 1].code.size(), 4u);
    EXPECT_EQ(kConsoleTypes[n - 1].diff_name.size(), 11u);
  }
}

}  // namespace
}  // namespace vorn

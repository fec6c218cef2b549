/*
 * Takes lines and comparison records through an entry and AppendEntry, and checks what reaches the
 * screen, the listing file and the comparison file. The tests fill the entry of a FileExamination
 * by hand and append it to real files in a temporary directory. Stdout is captured around each
 * append, and a stream is committed before its file is read back. The last test checks
 * DatNameField by itself.
 */
#include "listing/listing_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "listing/listing_text.h"
#include "listing/scan_output.h"
#include "refdata/comparison_record.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

// Uses the same encoder as AppendEntry, so a comparison with it checks positions and checksums,
// not the byte layout.
std::string Record(uint32_t start, uint32_t end, uint32_t checksum) {
  unsigned char bytes[kComparisonRecordSize];
  EncodeComparisonRecord({start, end, checksum}, bytes);
  // The size is given because a record may contain zero bytes, which would end a string built from
  // the pointer alone.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// What `run` printed.
template <typename Run>
std::string Captured(Run run) {
  // Text still buffered from before goes out first, so that the capture holds only what `run`
  // prints.
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  run();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

TEST(AddEntryLine, ControlBytesPrintAsQuestionMarksOnScreenAndInTheFile) {
  test::TempDir dir;
  ScanSettings settings;
  // Without this setting AddEntryLine fills only the screen copy and the listing would stay empty.
  settings.listing_file = true;
  FileExamination context(settings);
  ScanOutput output;
  output.listing_file = OutputFile{OwnedFile(std::fopen((dir / "L.TXT").c_str(), "wb")), "L.TXT"};
  struct Case {
    std::string line, shown;
  } cases[] = {
      {"GAME.SMC  [SNES/08/USA] [TITLE]", "GAME.SMC  [SNES/08/USA] [TITLE]"},
      // A line end, an escape sequence, DEL and a zero byte inside a field.
      {std::string("a\nb\r\x1b[2J\x7f\0z", 11), "a?b??[2J??z"},
      // Bytes from 0x80 on stay: titles may hold katakana, names UTF-8.
      {"\xb6\xc0 Pok\xc3\xa9mon \x9b", "\xb6\xc0 Pok\xc3\xa9mon \x9b"},
  };
  std::string screen, file;
  for (const Case& c : cases) {
    AddEntryLine(context, c.line);
    screen += c.shown + "\n";
    file += c.shown + "\r\n";
  }
  // Read before the append, since AppendEntry empties the entry and the position would be 0 again.
  EXPECT_EQ(EntryPosition(context), file.size());
  EXPECT_EQ(Captured([&] { AppendEntry(output, context.entry); }), screen);
  ASSERT_TRUE(output.listing_file.stream.Commit());
  EXPECT_EQ(test::ReadFile(dir / "L.TXT"), file);
}

TEST(AppendEntry, EntriesJoinTheListingInOrderWithRecordsAtTheirPlaceInTheFile) {
  test::TempDir dir;
  ScanSettings settings;
  settings.listing_file = true;
  settings.comparison_file = true;
  FileExamination context(settings);
  ScanOutput output;
  output.listing_file = OutputFile{OwnedFile(std::fopen((dir / "L.TXT").c_str(), "wb")), "L.TXT"};
  output.comparison_file =
      OutputFile{OwnedFile(std::fopen((dir / "L.CMP").c_str(), "wb")), "L.CMP"};
  // Moves the file's position to 6, so that positions relative to an entry differ from those in
  // the file.
  WriteOutput(output.listing_file, "head\r\n");  // what came before: 6 bytes

  // An entry of two lines with a record; one without lines nor record (an
  // image that vanished), counted all the same; one line with a record.
  AddEntryLine(context, "first");
  AddEntryLine(context, "second");
  AddComparisonRecord(context, 0, 0x12345678);
  context.entry.family_counts[kSuperNintendo] = 1;
  const std::string screen1 = Captured([&] { AppendEntry(output, context.entry); });
  context.entry.family_counts[kGameBoy] = 1;
  const std::string screen2 = Captured([&] { AppendEntry(output, context.entry); });
  AddEntryLine(context, "third");
  // The start is 0 again because the append before emptied the entry's listing.
  AddComparisonRecord(context, 0, 7);
  context.entry.family_counts[kSuperNintendo] = 1;
  const std::string screen3 = Captured([&] { AppendEntry(output, context.entry); });

  EXPECT_EQ(screen1 + screen2 + screen3, "first\nsecond\nthird\n");
  FamilyCounts expected{};
  expected[kSuperNintendo] = 2;
  expected[kGameBoy] = 1;
  EXPECT_EQ(output.family_counts, expected);
  // The context is reused from entry to entry, so nothing of the last one may remain in it.
  EXPECT_EQ(context.entry.screen, "");
  EXPECT_FALSE(context.entry.has_record);
  ASSERT_TRUE(output.listing_file.stream.Commit());
  ASSERT_TRUE(output.comparison_file.stream.Commit());
  EXPECT_EQ(test::ReadFile(dir / "L.TXT"), "head\r\nfirst\r\nsecond\r\nthird\r\n");
  // "first" and "second" with their line ends take 7 + 8 = 15 bytes, so the first record runs from
  // 6 to 21. The entry without lines moves nothing, and "third" adds 7 bytes, up to 28.
  EXPECT_EQ(test::ReadFile(dir / "L.CMP"), Record(6, 21, 0x12345678) + Record(21, 28, 7));
}

// A DAT's game name keeps the fields' brackets and its column's width.
TEST(DatNameField, BracketsBecomeParenthesesAndNoCharacterIsCut) {
  const std::pair<std::string, std::string> cases[] = {
      {"[BIOS] Super NES CD-ROM - Boot ROM (Japan)", "(BIOS) Super NES CD-ROM - Boot"},
      {"Short", "Short                         "},
      {"Pok\xC3\xA9mon Stadium Kids Edition (J)", "Pok\xC3\xA9mon Stadium Kids Edition "},
      {"123456789012345678901234567890\xC3\xA9", "123456789012345678901234567890"},
      {"12345678901234567890123456789\xC3\xA9", "12345678901234567890123456789 "},
  };
  for (const auto& [name, field] : cases) EXPECT_EQ(DatNameField(name, 30), field) << name;
}

}  // namespace
}  // namespace vorn

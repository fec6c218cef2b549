#include "listing/listing_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/test_support.h"

namespace vorn {
namespace {

TEST(PrintListingLine, ControlBytesPrintAsQuestionMarksOnScreenAndInTheFile) {
  test::TempDir dir;
  ScanContext context;
  context.listing_file = OutputFile{OwnedFile(std::fopen((dir / "L.TXT").c_str(), "wb")), "L.TXT"};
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
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  for (const Case& c : cases) {
    PrintListingLine(context, c.line);
    screen += c.shown + "\n";
    file += c.shown + "\r\n";
  }
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), screen);
  EXPECT_EQ(ListingPosition(context), file.size());
  ASSERT_TRUE(context.listing_file.stream.CloseWritten());
  EXPECT_EQ(test::ReadFile(dir / "L.TXT"), file);
}

}  // namespace
}  // namespace vorn

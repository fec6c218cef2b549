#include "refdata/text_clean.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(TextClean, ListingTextReplacesC0ControlsAndDeleteOnly) {
  EXPECT_EQ(Printable(std::string("a\nb\x1b[2J\x7f\x80\xff", 10)), "a?b?[2J?\x80\xff");
}

TEST(TextClean, MessageTextAlsoReplacesC1ControlsButKeepsUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Pok\xc3\xa9mon", "Pok\xc3\xa9mon"},         // é kept whole
      {"\xc4\x80", "\xc4\x80"},                     // U+0100: continuation byte 0x80 kept
      {"a\x9b" "31m", "a?31m"},                     // raw CSI
      {"\xc2\x9b" "31m", "?31m"},                   // U+009B, the CSI as UTF-8
      {"\xc2\xa0", "\xc2\xa0"},                     // U+00A0 is no control
      {"\x1b]0;t\x07", "?]0;t?"},
      {"\xe3\x81", "\xe3?"},                        // cut sequence: its bytes alone
      {"\xe0\x80\x80", "\xe0??"},                   // overlong
      {"\xa9", "\xa9"},                             // lone byte above the C1 range stays
  };
  for (const Case& c : cases) EXPECT_EQ(MessageText(c.in), c.out) << c.in;
}

TEST(TextClean, CutAtNulAndAsciiCase) {
  EXPECT_EQ(UpToNul(std::string_view("ab\0cd", 5)), "ab");
  EXPECT_EQ(UpToNul("abc"), "abc");
  EXPECT_EQ(LowerAscii("AbC\xc3\x89"), "abc\xc3\x89");
  EXPECT_TRUE(EqualsIgnoringCase("-DIR=", "-dir="));
  EXPECT_FALSE(EqualsIgnoringCase("-dir", "-dir="));
  EXPECT_TRUE(StartsWithIgnoringCase("-DbFile=x", "-dbfile="));
  EXPECT_FALSE(StartsWithIgnoringCase("-db", "-dbfile="));
  EXPECT_TRUE(EndsWithIgnoringCase("Game v1.1.ZIP", ".zip"));
  EXPECT_FALSE(EndsWithIgnoringCase("zip", ".zip"));
  EXPECT_FALSE(EndsWithIgnoringCase("GAME.ZIP1", ".zip"));
}

}  // namespace
}  // namespace vorn

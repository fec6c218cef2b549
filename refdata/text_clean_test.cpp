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
      {"Pok\xc3\xa9mon", "Pok\xc3\xa9mon"},  // é kept whole
      {"\xc4\x80", "\xc4\x80"},              // U+0100: continuation byte 0x80 kept
      {"a\x9b"
       "31m",
       "a?31m"},  // raw CSI
      {"\xc2\x9b"
       "31m",
       "?31m"},                  // U+009B, the CSI as UTF-8
      {"\xc2\xa0", "\xc2\xa0"},  // U+00A0 is no control
      {"\x1b]0;t\x07", "?]0;t?"},
      {"\xe3\x81", "\xe3?"},       // cut sequence: its bytes alone
      {"\xe0\x80\x80", "\xe0??"},  // overlong
      {"\xa9", "\xa9"},            // lone byte above the C1 range stays
  };
  for (const Case& c : cases) EXPECT_EQ(MessageText(c.in), c.out) << c.in;
}

TEST(TextClean, CharacterBoundaryNeverCutsAUtf8Character) {
  struct Case {
    std::string text;
    size_t limit, boundary;
  } cases[] = {
      {"short", 12, 5},
      {"exactly 12 b", 12, 12},
      {"Pok\xc3\xa9mon Red.gb", 4, 3},  // "é" would be cut after its first byte
      {"Pok\xc3\xa9mon Red.gb", 5, 5},
      {"\xe3\x83\x9d\xe3\x82\xb1", 5, 3},  // two katakana of three bytes each
      {"\xf0\x9f\x8e\xae.sfc", 3, 0},      // a four-byte character longer than the limit
      {"Latin \xe9t\xe9 1", 8, 8},         // bytes that are no UTF-8 stand alone
      {"ab\xc3", 2, 2},
      {"abc\xc3\xa9", 4, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharacterBoundary(c.text, c.limit), c.boundary) << c.text << " " << c.limit;
  }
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

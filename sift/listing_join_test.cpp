/*
 * Runs the join on short listings held in memory and compares whole output strings, so that a
 * lost, doubled or misplaced byte shows. One test calls BuildJoinKey directly; the others pass
 * two-line entries through Join and expect those same entries back in merged order. Each input
 * must already be in key order, since JoinListings compares just the current entry of each side.
 */
#include "sift/listing_join.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/listing_fixtures.h"

namespace vorn {
namespace {

using test::TwoLineEntry;

// Each argument gets its own ListingInput, so the same string can serve as both sides.
std::string Join(const std::string& first, const std::string& second, bool by_second_line = false,
                 bool to_screen = false) {
  ListingInput a;
  a.memory = first;
  ListingInput b;
  b.memory = second;
  std::string joined;
  ListingOutput output;
  output.memory = &joined;
  output.strip_carriage_returns = to_screen;
  EXPECT_TRUE(JoinListings(a, b, output, by_second_line).ok());
  return joined;
}

TEST(JoinKey, TypeCodeAndNameOrFileNameColumn) {
  struct Case {
    std::string what;
    std::string entry;
    bool by_second_line;
    std::string key;
  };
  const std::string title30 = test::Padded("ZELDA 3", 30);
  // Fields are cut by width, not at the closing bracket: in "[GB/] [T]" the type code is the four
  // characters "GB/]", and the name runs from "T" to the end of the entry. Without a fifth "[" the
  // name is the entry's first 12 characters, "A [SNES/] [T".
  const Case cases[] = {
      {"title", TwoLineEntry("ZELDA.SMC", "SNES", "ZELDA 3"), false, "SNES" + title30},
      {"blank title", TwoLineEntry("JUNK.BIN", "UNKN", ""), false, "UNKNJUNK.BIN    "},
      {"checksum in the title", TwoLineEntry("JUNK.BIN", "UNKN", "Checksum=0x12345678"), false,
       "UNKNJUNK.BIN    "},
      {"second line", TwoLineEntry("S.BIN", "SGEN", "X", "SONIC"), true,
       "SGEN" + test::Padded("SONIC", 30)},
      {"checksum on the second line", TwoLineEntry("S.BIN", "SGEN", "X", "Checksum=0x1"), true,
       "SGENS.BIN       "},
      {"short groups are taken as they are", "A [GB/] [T]\r\n[x]\r\n", false, "GB/]T]\r\n[x]\r\n"},
      {"no brackets at all", "JUST SOME TEXT\r\nMORE\r\n", false, "JUST SOME TE"},
      {"no fifth bracket", "A [SNES/] [T]\r\n[x]\r\n", true, "SNESA [SNES/] [T"},
  };
  for (const Case& c : cases) {
    std::string key;
    BuildJoinKey(key, c.entry, c.by_second_line);
    EXPECT_EQ(key, c.key) << c.what;
  }
}

TEST(JoinListings, MergesTwoSortedListings) {
  const std::string gb = TwoLineEntry("G.GB", "GB", "GOLF");
  const std::string snes_a = TwoLineEntry("A.SMC", "SNES", "ALPHA");
  const std::string snes_a2 = TwoLineEntry("A2.SMC", "SNES", "ALPHA");
  const std::string snes_b = TwoLineEntry("B.SMC", "SNES", "BETA");
  const std::string snes_c = TwoLineEntry("C.SMC", "SNES", "CHARLIE");
  // With blank titles the file-name column decides, so AJUNK.BIN from the second input goes before
  // BJUNK.BIN from the first.
  const std::string junk_a = TwoLineEntry("AJUNK.BIN", "UNKN", "");
  const std::string junk_b = TwoLineEntry("BJUNK.BIN", "UNKN", "");
  const std::string first = gb + snes_a + snes_c + junk_b;
  const std::string second = snes_a2 + snes_b + junk_a;

  EXPECT_EQ(Join(first, second), gb + snes_a + snes_a2 + snes_b + snes_c + junk_a + junk_b);
  // Each comparison is a tie, which writes both entries and advances both inputs.
  EXPECT_EQ(Join(first, first), gb + gb + snes_a + snes_a + snes_c + snes_c + junk_b + junk_b);
  EXPECT_EQ(Join("", second), second);
  EXPECT_EQ(Join(second, ""), second);
  // Entries cut off at the end of an input are dropped, whichever runs out.
  EXPECT_EQ(Join(first + "TRUNCATED [SNES/] [Z]\r\n", second + snes_c.substr(0, 40)),
            gb + snes_a + snes_a2 + snes_b + snes_c + junk_a + junk_b);
  // The first input holds no complete entry, so the second is copied without a comparison.
  EXPECT_EQ(Join(snes_c.substr(0, 40), second), second);
}

TEST(JoinListings, BySecondLineAndOnScreen) {
  const std::string x = TwoLineEntry("X.BIN", "SGEN", "ZZZ", "AAA");
  const std::string y = TwoLineEntry("Y.BIN", "SGEN", "AAA", "ZZZ");
  // The third fields put x first and the titles put y first, so the order shows which field was
  // used.
  EXPECT_EQ(Join(y, x, true), x + y);
  EXPECT_EQ(Join(x, y, false), y + x);
  std::string screen = y + x;
  std::erase(screen, '\r');
  EXPECT_EQ(Join(x, y, false, true), screen);
}

TEST(JoinListings, EntriesLongerThanTheOldBufferStayWhole) {
  const std::string long_title(500, 'Q');
  // The key takes 30 characters of the long title, "B" and 29 times "Q", which sort after "A" and
  // its padding.
  const std::string big =
      "BIG.BIN [SNES/] [B" + long_title + "]\r\n[x] [y] [z" + long_title + "]\r\n";
  const std::string small = TwoLineEntry("A.SMC", "SNES", "A");
  EXPECT_EQ(Join(big, small), small + big);
  EXPECT_EQ(Join(big + big, big), big + big + big);
}

}  // namespace
}  // namespace vorn

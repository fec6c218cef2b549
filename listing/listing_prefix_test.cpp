#include "listing/listing_prefix.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(ListingPrefix, PlainFileColumns) {
  // Day, month, year minus 1900; the name padded to 12, the size to 8.
  EXPECT_EQ(PlainFilePrefix("GAME.SMC", 1048576, {5, 3, 97}), "GAME.SMC       1048576 05-03-97  ");
  EXPECT_EQ(PlainFilePrefix("GAME.SMC", 1048576, {5, 3, 97}).size(), 33u);
  // From 2000 on the year has three digits and the prefix is one wider.
  EXPECT_EQ(PlainFilePrefix("A", 0, {31, 12, 101}), "A                    0 31-12-101  ");
  // Sizes beyond 32 bits, and of nine digits or more, widen their field.
  EXPECT_EQ(PlainFilePrefix("BIG.BIN", 6000000000ull, {1, 1, 124}),
            "BIG.BIN       6000000000 01-01-124  ");
}

TEST(ListingPrefix, NameColumnIsCutAndHasNoBrackets) {
  // Long names are cut to twelve bytes.
  EXPECT_EQ(PlainFilePrefix("Super Game (Europe).smc", 7, {5, 3, 97}),
            "Super Game (         7 05-03-97  ");
  // Brackets would be taken for the type group. (Control bytes are left to
  // the printer of the line.)
  EXPECT_EQ(PlainFilePrefix("[a]\n\x1b\x7f.b", 1, {5, 3, 97}),
            "(a)\n\x1b\x7f.b             1 05-03-97  ");
}

TEST(ListingPrefix, NameColumnIsCutBetweenCharactersAndKeepsItsWidth) {
  struct Case {
    std::string name, column;
  } cases[] = {
      // "é" is two bytes: cutting after twelve bytes would split it.
      {"Pokemon Gr\xc3\xa9"
       "en.gb",
       "Pokemon Gr\xc3\xa9"},
      {"Pokemon Gre\xc3\xa9"
       "n.gb",
       "Pokemon Gre "},
      // Three-byte katakana: four fill the column, a fifth would not fit.
      {"\xe3\x83\x9d\xe3\x82\xb1\xe3\x83\xa2\xe3\x83\xb3\xe3\x83\x9d.gb",
       "\xe3\x83\x9d\xe3\x82\xb1\xe3\x83\xa2\xe3\x83\xb3"},
      {"ab\xe3\x83\x9d\xe3\x82\xb1\xe3\x83\xa2\xe3\x83\xb3.gb",
       "ab\xe3\x83\x9d\xe3\x82\xb1\xe3\x83\xa2 "},
      // Bytes that are no UTF-8 (a Latin-1 name) are cut where they stand.
      {"Pokemon Gre\xe9n.gb", "Pokemon Gre\xe9"},
  };
  for (const Case& c : cases) {
    const std::string prefix = PlainFilePrefix(c.name, 7, {5, 3, 97});
    EXPECT_EQ(prefix, c.column + "         7 05-03-97  ") << c.name;
    EXPECT_EQ(ArchiveMemberPrefix(c.name, c.name), c.column + "  File=" + c.column + "  ")
        << c.name;
  }
}

TEST(ListingPrefix, WholeNamesAreNeitherCutNorNarrowerThanTheColumn) {
  EXPECT_EQ(PlainFilePrefix("snes/Street Fighter II [b1].sfc", 7, {5, 3, 97}, NameLength::kWhole),
            "snes/Street Fighter II (b1).sfc         7 05-03-97  ");
  EXPECT_EQ(PlainFilePrefix("A.SMC", 7, {5, 3, 97}, NameLength::kWhole),
            "A.SMC                7 05-03-97  ");
  EXPECT_EQ(
      ArchiveMemberPrefix("sets/Fighters [EU].zip", "Street Fighter II.sfc", NameLength::kWhole),
      "sets/Fighters (EU).zip  File=Street Fighter II.sfc  ");
  EXPECT_EQ(ArchiveMemberPrefix("A.ZIP", "B", NameLength::kWhole),
            "A.ZIP         File=B             ");
}

TEST(ListingPrefix, ArchiveMemberColumns) {
  EXPECT_EQ(ArchiveMemberPrefix("SNES.ZIP", "GAME.SMC"), "SNES.ZIP      File=GAME.SMC      ");
  EXPECT_EQ(ArchiveMemberPrefix("SNES.ZIP", "GAME.SMC").size(), 33u);
  EXPECT_EQ(ArchiveMemberPrefix("Collection [1].zip", "x]\ty.bin"),
            "Collection (  File=x)\ty.bin      ");
}

}  // namespace
}  // namespace vorn

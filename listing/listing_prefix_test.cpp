#include "listing/listing_prefix.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(ListingPrefix, PlainFileColumns) {
  // Day, month, year minus 1900; the name padded to 12, the size to 8.
  EXPECT_EQ(PlainFilePrefix("GAME.SMC", 1048576, {5, 3, 97}),
            "GAME.SMC       1048576 05-03-97  ");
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

TEST(ListingPrefix, ArchiveMemberColumns) {
  EXPECT_EQ(ArchiveMemberPrefix("SNES.ZIP", "GAME.SMC"), "SNES.ZIP      File=GAME.SMC      ");
  EXPECT_EQ(ArchiveMemberPrefix("SNES.ZIP", "GAME.SMC").size(), 33u);
  EXPECT_EQ(ArchiveMemberPrefix("Collection [1].zip", "x]\ty.bin"),
            "Collection (  File=x)\ty.bin      ");
}

}  // namespace
}  // namespace vorn

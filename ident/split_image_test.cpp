/*
 * Checks how the series character is found in a name and how it is raised for the next part. Both
 * work on strings alone, so no part files are needed.
 */
#include "ident/split_image.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

TEST(SplitImage, SeriesCharacterByName) {
  struct Case {
    std::string path;
    std::optional<size_t> numbered;
    std::optional<size_t> lettered;
    std::optional<size_t> either;
  };
  // Positions are byte indexes into the whole path: in roms/GAMEA.1 the last A is at 9 and the
  // final 1 at 11.
  const std::vector<Case> cases = {
      {"roms/GAME.1", 10, std::nullopt, 10},
      {"roms/GAMEA.SMC", std::nullopt, 9, 9},
      {"roms/gamea.smc", std::nullopt, 9, 9},
      // ".1" after an "A": both series; the numbered one is the image's own.
      {"roms/GAMEA.1", 11, 9, 11},
      {"GAME.2", std::nullopt, std::nullopt, std::nullopt},
      {"roms/GAMEB.SMC", std::nullopt, std::nullopt, std::nullopt},
      // The dot must belong to the file name, not to a folder.
      {"roms.A/GAME", std::nullopt, std::nullopt, std::nullopt},
      {"romsA.d/GAME", std::nullopt, std::nullopt, std::nullopt},
      {"A.SMC", std::nullopt, 0, 0},
      {".SMC", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberedSeriesPosition(c.path), c.numbered) << c.path;
    EXPECT_EQ(LetteredSeriesPosition(c.path), c.lettered) << c.path;
    EXPECT_EQ(SeriesPosition(c.path), c.either) << c.path;
  }
}

TEST(SplitImage, NextPartRaisesTheCharacterUntilTheLastByteValue) {
  std::string name = "gamea.bin";
  ASSERT_TRUE(StepToNextPart(name, 4));
  EXPECT_EQ(name, "gameb.bin");
  name = "GAME.9";
  ASSERT_TRUE(StepToNextPart(name, 5));
  // The character is raised as a byte, not as a decimal number: 9 is 0x39, so 0x3A follows, a
  // colon, and not 10.
  EXPECT_EQ(name, "GAME.:");
  // The dot ends the hex escape; a hex digit in its place would be read as part of it.
  name = "GAME\xFE.BIN";
  ASSERT_TRUE(StepToNextPart(name, 4));
  EXPECT_EQ(name, "GAME\xFF.BIN");
  // A refused step must also leave the name as it was.
  EXPECT_FALSE(StepToNextPart(name, 4));
  EXPECT_EQ(name, "GAME\xFF.BIN");
}

}  // namespace
}  // namespace vorn

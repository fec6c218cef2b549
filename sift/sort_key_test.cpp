#include "sift/sort_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/console_type.h"

namespace vorn {
namespace {

// The codes of the type table get the letters from "A" on, one each, in the
// byte order of the codes; a blank code comes after all of them.
TEST(TypeLetter, TheTypeTableCodesInTheirByteOrder) {
  std::vector<std::string_view> codes = {kUnknownConsoleInfo.code};
  for (const ConsoleTypeInfo& info : kConsoleTypes) codes.push_back(info.code);
  std::vector<char> letters;
  for (std::string_view code : codes) {
    const char letter = TypeLetter(code);
    EXPECT_GE(letter, 'A') << code;
    EXPECT_LT(letter, 'A' + static_cast<int>(codes.size())) << code;
    EXPECT_LT(letter, TypeLetter("    ")) << code;
    for (std::size_t other = 0; other < letters.size(); ++other) {
      EXPECT_EQ(letter < letters[other], code < codes[other]) << code << " " << codes[other];
      EXPECT_NE(letter, letters[other]) << code << " " << codes[other];
    }
    letters.push_back(letter);
  }
  EXPECT_EQ(TypeLetter("    "), 'A' + static_cast<int>(codes.size()));
  // As a sorted listing shows them: Game Boy entries, then SNES, then UNKN.
  EXPECT_EQ(TypeLetter("GB  "), 'D');
  EXPECT_EQ(TypeLetter("SNES"), 'L');
  EXPECT_EQ(TypeLetter("UNKN"), 'M');
}

TEST(TypeLetter, OtherFieldsByTheirNumber) {
  struct Case {
    std::string field;
    char letter;
  };
  const Case cases[] = {
      {"SNES extra", 'L'},              // only the first four characters count
      {"GB", 'O'},                      // too short for "GB  ", and no number
      {"snes", 'O'},                    // case matters
      {"0", 'O'},                       // 90 + 0 is "Z"
      {"12", 'f'},                      // 90 + 12
      {" +5x", '_'},                    // blanks and a sign before the digits
      {"-3", 'W'},                      // 90 - 3
      {"256", 'O'},                     // low eight bits 0
      {"300", static_cast<char>(134)},  // 90 + 44
      {"99999999999999999999", 'Y'},    // low eight bits 255: 90 + 255 wraps to 89
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypeLetter(c.field), c.letter) << "field \"" << c.field << "\"";
  }
}

TEST(EntrySortKey, ChecksumAndBlankNames) {
  struct Case {
    std::string name;
    std::string key;
  };
  const std::string blanks30(30, ' ');
  const Case cases[] = {
      {"ZELDA 3" + std::string(23, ' '), "LZELDA 3" + std::string(23, ' ')},
      {"Checksum=0x1234ABCD" + std::string(11, ' '), "L1234ABCD" + std::string(11, ' ')},
      {"Checksum=", "L"},       // shorter than the 11 dropped characters
      {blanks30, "LGAME.SMC"},  // a blank name gives way to the file name
      {std::string(25, ' ') + "X", "LGAME.SMC"},
      {std::string(24, ' ') + "X", "L" + std::string(24, ' ') + "X"},
      {std::string(24, ' '), "L" + std::string(24, ' ')},  // too short to count as blank
      {"", "L"},
  };
  for (const Case& c : cases) {
    std::string key;
    BuildEntrySortKey(key, "GAME.SMC", "SNES", c.name);
    EXPECT_EQ(key, c.key) << "name \"" << c.name << "\"";
  }
}

}  // namespace
}  // namespace vorn

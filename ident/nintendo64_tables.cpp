/*
 * Gives the maker name for an ident prefix and the memory text for a game-type letter, each by
 * scanning a small table and falling back to a substitute text when no row matches.
 */
#include "ident/nintendo64_tables.h"

namespace vorn {

// One prefix a line.
const std::array<Nintendo64Maker, 15> kNintendo64Makers = {{
    {"NCU", "Nintendo-"},
    {"NSM", "Nintendo-"},
    {"NSW", "Nintendo-"},
    {"NPW", "Nintendo-"},
    {"NKI", "Nintendo-"},
    {"NWR", "Nintendo-"},
    {"NFX", "Nintendo-"},
    {"NKT", "Nintendo-"},
    {"NBC", "Nintendo-"},
    {"NWG", "Midway Home Ent-"},
    {"NDM", "Midway Home Ent-"},
    {"NXG", "Midway Home Ent-"},
    {"NMK", "Williams-"},
    {"N7I", "Electronic Arts-"},
    {"NTU", "Acclaim-"},
}};

const std::array<Nintendo64Memory, 4> kNintendo64MemoryTexts = {{
    {'D', "ROM/   /   /   /"},  // ROM only
    {'F', "ROM/RAM/   /   /"},  // save RAM
    {'G', "ROM/   /CON/   /"},  // controller pak
    {'H', "ROM/RAM/   /RUM/"},  // rumble pak and RAM
}};

std::string_view Nintendo64MakerName(std::string_view prefix) {
  for (const Nintendo64Maker& maker : kNintendo64Makers) {
    if (maker.prefix == prefix) return maker.name;
  }
  return kNintendo64UnknownMaker;
}

std::string Nintendo64MemoryText(char game_type) {
  for (const Nintendo64Memory& memory : kNintendo64MemoryTexts) {
    if (memory.game_type == game_type) return std::string(memory.text);
  }
  std::string text = "ROM/? ?/   /   /";
  // Index 5 is the space between the question marks, so 'E' gives "ROM/?E?/   /   /". A zero byte
  // leaves the space, which keeps a terminator out of the middle of the text.
  if (game_type != '\0') text[5] = game_type;
  return text;
}

}  // namespace vorn

// Nintendo 64 texts: the maker named by the first three characters of the
// cartridge ident, and the memory text of the game-type letter.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vorn {

struct Nintendo64Maker {
  std::string_view prefix;  // first three ident characters, case mattering
  std::string_view name;    // printed before the prefix itself
};

extern const std::array<Nintendo64Maker, 15> kNintendo64Makers;

// The name for an ident prefix not in the table.
inline constexpr std::string_view kNintendo64UnknownMaker = "Unknown-";

// The maker name of `prefix` (the ident's first three characters, fewer when
// the ident ends sooner): a table name, else kNintendo64UnknownMaker.
std::string_view Nintendo64MakerName(std::string_view prefix);

struct Nintendo64Memory {
  char game_type;         // the game-type letter, ident character 5
  std::string_view text;  // 16 characters: ROM/RAM/controller pak/rumble pak
};

extern const std::array<Nintendo64Memory, 4> kNintendo64MemoryTexts;

// Games of this ident prefix save to RAM whatever their game-type letter.
inline constexpr std::string_view kNintendo64SaveRamPrefix = "NSM";
inline constexpr std::string_view kNintendo64SaveRamText = "ROM/RAM/   /   /";

// The memory text of a game-type letter: a table text, else "ROM/?x?/   /   /"
// with the letter between the question marks (a space for a zero byte).
std::string Nintendo64MemoryText(char game_type);

}  // namespace vorn

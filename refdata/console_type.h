// The console families. Each has the number stored in database records, the
// four-character type code printed in listings, the name of vornkeep's help
// screen and the eleven-character name of vorndiff's database report.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

enum ConsoleType : int {
  kAtari2600 = 1,
  kAtari5200 = 2,
  kColeco = 3,
  kGameGear = 4,
  kLynx = 5,
  kNes = 6,
  kMasterSystem = 7,
  kPcEngine = 8,
  kGameBoy = 9,
  kNintendo64 = 10,
  kGenesis = 11,
  kSuperNintendo = 12,
  kUnknownConsole = 99,
};

struct ConsoleTypeInfo {
  int number;
  std::string_view code;       // "SNES", "GB  ", "UNKN"
  std::string_view name;       // "Super Nintendo"
  std::string_view diff_name;  // "SNES      |"
};

// The twelve families, numbers 1 to 12, in number order. Constant data, so
// that tables derived from it (vornsift's type letters) are made at compile time.
inline constexpr std::array<ConsoleTypeInfo, 12> kConsoleTypes = {{
    {kAtari2600, "AT26", "Atari 2600", "Atari 2600|"},
    {kAtari5200, "AT52", "Atari 5200", "Atari 5200|"},
    {kColeco, "COLC", "Coleco", "Coleco    |"},
    {kGameGear, "GG  ", "Gamegear", "Game Gear |"},
    {kLynx, "LYNX", "Lynx", "Lynx      |"},
    {kNes, "NES ", "NES", "NES       |"},
    {kMasterSystem, "SMS ", "Sega Master System", "SMS       |"},
    {kPcEngine, "PCE ", "PC-Engine", "PCE       |"},
    {kGameBoy, "GB  ", "Gameboy", "Gameboy   |"},
    {kNintendo64, "N64 ", "Nintendo 64", "N64       |"},
    {kGenesis, "SGEN", "Sega Genesis", "SGEN      |"},
    {kSuperNintendo, "SNES", "Super Nintendo", "SNES      |"},
}};

// The unknown family: number 99, code "UNKN", report name "Unknown   |".
inline constexpr ConsoleTypeInfo kUnknownConsoleInfo = {kUnknownConsole, "UNKN", "unknown family",
                                                        "Unknown   |"};

// The entry of `number`: one of the twelve, else kUnknownConsoleInfo.
const ConsoleTypeInfo& FindConsoleType(int number);

// The entry whose type code is `code` exactly (letter case included): one of
// the twelve, or kUnknownConsoleInfo for "UNKN". Null for any other text.
const ConsoleTypeInfo* FindConsoleTypeByCode(std::string_view code);

// Per-family file counters of the scan summary, indexed by ConsoleType number
// (index 0 unused). 64-bit: a collection may hold more than 32767 images.
using FamilyCounts = std::array<int64_t, 13>;

// The type code that a database record's console_type byte gives in a listing:
// the family's code for 1 to 12, otherwise the byte taken as a signed 8-bit
// number in decimal, padded with spaces to four characters (99 gives "99  ").
std::string TypeCodeOfRecord(uint8_t console_type);

}  // namespace vorn

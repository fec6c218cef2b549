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

// The names that No-Intro gives its DAT files of the twelve families, as
// their headers carry them. A DAT whose header name is one of these, alone or
// followed by " (" and a note ("... (Parent-Clone)", "... (Headered)"), lists
// games of that family (ConsoleTypeOfDat).
struct DatConsoleName {
  ConsoleType type;
  std::string_view name;
};
inline constexpr std::array<DatConsoleName, 12> kDatConsoleNames = {{
    {kAtari2600, "Atari - 2600"},
    {kAtari5200, "Atari - 5200"},
    {kColeco, "Coleco - ColecoVision"},
    {kGameGear, "Sega - Game Gear"},
    {kLynx, "Atari - Lynx"},
    {kNes, "Nintendo - Nintendo Entertainment System"},
    {kMasterSystem, "Sega - Master System - Mark III"},
    {kPcEngine, "NEC - PC Engine - TurboGrafx-16"},
    {kGameBoy, "Nintendo - Game Boy"},
    {kNintendo64, "Nintendo - Nintendo 64"},
    {kGenesis, "Sega - Mega Drive - Genesis"},
    {kSuperNintendo, "Nintendo - Super Nintendo Entertainment System"},
}};

// The family of a DAT whose header name is `dat_name` (kDatConsoleNames), or
// kUnknownConsole for a DAT of any other console.
ConsoleType ConsoleTypeOfDat(std::string_view dat_name);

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

/*
 * Looks up console families by number in one table. A number outside 1 to 12 gives the unknown
 * entry in FindConsoleType, but its own decimal value in TypeCodeOfRecord.
 */
#include "refdata/console_type.h"

#include <cstdio>

namespace vorn {

// Row i must hold number i + 1: both look-ups index by number - 1 and do not compare the number
// field.
const std::array<ConsoleTypeInfo, 12> kConsoleTypes = {{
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

const ConsoleTypeInfo kUnknownConsoleInfo = {kUnknownConsole, "UNKN", "unknown family",
                                             "Unknown   |"};

const ConsoleTypeInfo& FindConsoleType(int number) {
  if (number >= 1 && number <= 12) return kConsoleTypes[static_cast<size_t>(number - 1)];
  return kUnknownConsoleInfo;
}

std::string TypeCodeOfRecord(uint8_t console_type) {
  if (console_type >= 1 && console_type <= 12) {
    return std::string(kConsoleTypes[console_type - 1u].code);
  }
  char text[8];
  // The byte is read as signed, so 200 gives "-56 ". The longest value, -128, fills the four
  // characters exactly, and shorter ones are padded on the right, so four characters are always
  // there to copy.
  std::snprintf(text, sizeof text, "%-4d", static_cast<int>(static_cast<int8_t>(console_type)));
  return std::string(text, 4);
}

}  // namespace vorn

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

// The twelve families, numbers 1 to 12, in number order.
extern const std::array<ConsoleTypeInfo, 12> kConsoleTypes;

// The unknown family: number 99, code "UNKN", report name "Unknown   |".
extern const ConsoleTypeInfo kUnknownConsoleInfo;

// The entry of `number`: one of the twelve, else kUnknownConsoleInfo.
const ConsoleTypeInfo& FindConsoleType(int number);

// Per-family file counters of the scan summary, indexed by ConsoleType number
// (index 0 unused). 64-bit: a collection may hold more than 32767 images.
using FamilyCounts = std::array<int64_t, 13>;

// The type code that a database record's console_type byte gives in a listing:
// the family's code for 1 to 12, otherwise the byte taken as a signed 8-bit
// number in decimal, padded with spaces to four characters (99 gives "99  ").
std::string TypeCodeOfRecord(uint8_t console_type);

}  // namespace vorn

// The texts that the Game Boy cartridge header's codes stand for: licensee
// names and the memory texts of the cartridge type.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorn {

struct GameBoyLicensee {
  uint8_t code;
  std::string_view name;  // at most 21 characters; the listing shows 20
};

// The licensee codes that have a name, in code order.
extern const std::array<GameBoyLicensee, 111> kGameBoyLicensees;

struct GameBoyMemory {
  uint8_t cartridge_type;
  std::string_view text;  // 16 characters: ROM, memory bank controller, RAM, battery
};

// The cartridge types that have a memory text, in type order.
extern const std::array<GameBoyMemory, 29> kGameBoyMemoryTexts;

// The memory text of a cartridge type without one.
inline constexpr std::string_view kGameBoyNoMemoryText = "   /   /   /   /";

// The name of the licensee `code`, or nothing when the code has none.
std::optional<std::string_view> GameBoyLicenseeName(uint8_t code);

// The memory text of the cartridge type; kGameBoyNoMemoryText for a type
// without one.
std::string_view GameBoyMemoryText(uint8_t cartridge_type);

// The number of 16 KiB banks that a ROM size code stands for: 2 shifted left
// by codes 0 to 8, 72, 80 and 96 for 0x52 to 0x54, else 0.
int GameBoyBankCount(uint8_t rom_size);

}  // namespace vorn

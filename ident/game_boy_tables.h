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

// Memory texts of the cartridge types 0 to 6: ROM, memory bank controller,
// RAM, battery.
extern const std::array<std::string_view, 7> kGameBoyMemoryTexts;

// The name of the licensee `code`, or nothing when the code has none.
std::optional<std::string_view> GameBoyLicenseeName(uint8_t code);

// The memory text of the cartridge type (taken as signed); blank fields for a
// type without a text.
std::string_view GameBoyMemoryText(int cartridge_type);

}  // namespace vorn

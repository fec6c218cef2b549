// The texts that the SNES header block's codes stand for: licensee names,
// country abbreviations, and the memory and special-chip texts of the ROM type.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vorn {

// Indexed by the licensee code; every code from 0 to 255 has a name of at most
// 20 characters (codes without a publisher read "ID # " and the code).
extern const std::array<std::string_view, 256> kSnesLicensees;

// Three-character country texts, indexed by the country code 0 to 13.
extern const std::array<std::string_view, 14> kSnesCountries;

struct SnesChip {
  int rom_type;
  std::string_view text;  // twelve characters: "ROM/", RAM field, "/", chip field, "/"
};

// The ROM type codes that have a name.
extern const std::array<SnesChip, 12> kSnesChips;

// The country text of `code`; "XXX" for a code that has no entry.
std::string_view SnesCountryText(int code);

// The chip text of the ROM type `code`, or nothing when the code has no entry.
std::optional<std::string_view> SnesChipText(int code);

}  // namespace vorn

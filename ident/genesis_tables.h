// The Genesis company table: the five characters at ROM address 0x113 (the
// code inside the "(C)XXXXX" maker field) and the company they name.
#pragma once

#include <array>
#include <string_view>

namespace vorn {

struct GenesisCompany {
  std::string_view code;  // exactly five characters, compared byte for byte
  std::string_view name;  // printed as it stands, trailing spaces included
};

extern const std::array<GenesisCompany, 84> kGenesisCompanies;

// The company whose code equals the five bytes `code` exactly (case and
// trailing spaces matter), or null.
const GenesisCompany* FindGenesisCompany(std::string_view code);

}  // namespace vorn

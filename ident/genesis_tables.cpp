/*
 * Finds a company by its five-character code with a scan from the first row to the last. The table
 * is not sorted and need not be, so a new row can go anywhere. Its rules are checked while
 * compiling, so a malformed row stops the build rather than spoiling a lookup at run time. The
 * lookup hands out a pointer into the constant table, which stays valid for the whole run and is
 * not the caller's to free.
 */
#include "ident/genesis_tables.h"

namespace vorn {

// One entry a line, code then name. The names are printed through a
// 20-character field as they stand: some end in a space, some do not.
constexpr std::array<GenesisCompany, 84> kGenesisCompanies = {{
    {"ACLD ", "Accolade "},
    {"VRGN ", "Virgin Games "},
    {"WADN ", "Parker Brothers "},
    {"WSTN ", "Westone "},
    {"T-10 ", "Takara "},
    {"T-11 ", "Taito "},
    {"T-12 ", "Capcom "},
    {"T-13 ", "Data East "},
    {"T-14 ", "Namco "},
    {"T-15 ", "Sunsoft "},
    {"T-22 ", "Extreme "},
    {"T-23 ", "Vic Tokai "},
    {"T-33 ", "Kaneko "},
    {"T-36 ", "Tecmo "},
    {"T-45 ", "Game Arts "},
    {"T-48 ", "Tengen "},
    {"T-50 ", "Electronic Arts "},
    {"T-55 ", "Psygnosis "},
    {"T-60 ", "JVC "},
    {"T-68 ", "CRI "},
    {"T-70 ", "Virgin Games "},
    {"T-76 ", "KOEI "},
    {"T-79 ", "U.S. Gold "},
    {"T-81 ", "Acclaim "},
    {"T-83 ", "Gametek "},
    {"T-86 ", "Absolute "},
    {"T-87 ", "Mindscape "},
    {"T-88 ", "Domark "},
    {"T-93 ", "Sony Imagesoft "},
    {"T-94 ", "Sony Imagesoft "},
    {"T-95 ", "Konami "},
    {"T-97 ", "Tradewest "},
    {"T-99 ", "Codemasters "},
    {"T-100", "T*HQ "},
    {"T-101", "TecMagik "},
    {"T-103", "Takara "},
    {"T-112", "HiTech Entertainment"},
    {"T-113", "Psygnosis "},
    {"T-119", "Accolade "},
    {"T-124", "Spectrum HoloByte "},
    {"T-125", "Interplay "},
    {"P-24 ", "Treco"},
    {"P-42 ", "Paladin/Sega"},
    {"T-00 ", "Konami"},
    {"T-01 ", "RARE"},
    {"T-06 ", "Electronic"},
    {"T-120", "CodeMasters"},
    {"T-130", "Activision"},
    {"T-132", "Shiny/Playmates"},
    {"T-137", "American"},
    {"T-139", "ViaCom"},
    {"T-144", "Atlus"},
    {"T-15.", "Infogrames"},
    {"T-151", "Infogrames"},
    {"T-16 ", "Tsuburaya"},
    {"T-161", "FoxInteractive/Probe"},
    {"T-17 ", "Sega"},
    {"T-177", "Ubisoft/Vivid"},
    {"T-18 ", "Technosoft"},
    {"T-20 ", "Asmik"},
    {"T-21 ", "Asciiware"},
    {"T-239", "Psygnosis/BuenaVista"},
    {"T-24 ", "Treco"},
    {"T-25 ", "Arsys/NCS"},
    {"T-26 ", "Sigma"},
    {"T-27 ", "Kaneko/Toho"},
    {"T-29 ", "Kyugo"},
    {"T-30 ", "Video"},
    {"T-32 ", "Wolf"},
    {"T-34 ", "NCS/Dreamworks"},
    {"T-35 ", "Seismic"},
    {"T-40 ", "Toapland/Dreamworks"},
    {"T-41 ", "Unipacc"},
    {"T-43 ", "Human"},
    {"T-47 ", "Sage's"},
    {"T-49 ", "Telenet/Renov/Loricl"},
    {"T-51 ", "EA/Hi"},
    {"T-58 ", "Mentrix"},
    {"T-63 ", "Telenet"},
    {"T-67 ", "Home"},
    {"T-69 ", "Arena"},
    {"T-71 ", "Nichibutsu/TeamLotus"},
    {"T-89 ", "Parker"},
    {"T-92 ", "AbsoluteEntertainmnt"},
}};

namespace {

// Every code is five characters and occurs once, so that an exact comparison
// finds at most one entry.
consteval bool CodesAreWellFormed(const std::array<GenesisCompany, 84>& table) {
  for (size_t i = 0; i < table.size(); ++i) {
    // Shorter codes are filled up with spaces: "T-10" without its trailing space has four
    // characters and fails here. A name may use the full 20 characters, as "HiTech Entertainment"
    // does.
    if (table[i].code.size() != 5 || table[i].name.empty() || table[i].name.size() > 20)
      return false;
    // Comparing each row with the earlier ones alone still covers every pair once.
    for (size_t j = 0; j < i; ++j) {
      if (table[i].code == table[j].code) return false;
    }
  }
  return true;
}

// This works because the table is constexpr; with plain const rows of string_view set at run time,
// the check could not be evaluated here.
static_assert(CodesAreWellFormed(kGenesisCompanies));

}  // namespace

// The comparison includes the length, so "T-15" matches neither "T-15 " nor "T-15.", and a caller
// must pass all five characters.
const GenesisCompany* FindGenesisCompany(std::string_view code) {
  for (const GenesisCompany& company : kGenesisCompanies) {
    // The loop variable is a reference, so this is the address of the table's own row; a copy
    // would be gone after the return.
    if (company.code == code) return &company;
  }
  return nullptr;
}

}  // namespace vorn

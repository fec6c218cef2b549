/*
 * Turns one-byte Game Boy cartridge header codes into texts and bank counts. Both tables stand in
 * ascending code order, and the two text lookups rely on that order for a binary search, so a row
 * put in the wrong place can hide itself or its neighbours. A code without a row ends differently
 * in each function: no value for a licensee, a fixed blank text for a cartridge type, 0 for a bank
 * count. The tables are constant and the functions keep no state, so calls may come in any order.
 */
#include "ident/game_boy_tables.h"

#include <algorithm>

namespace vorn {

// The length is part of the type here and in the header, so a new row means raising 111 in both. A
// length above the number of rows would still compile and leave rows of code 0 at the end, which
// breaks the ascending order. Names may repeat, as for 0x01 and 0x33, but of two rows with one
// code only the first could be found.
const std::array<GameBoyLicensee, 111> kGameBoyLicensees = {{
    {0x01, "Nintendo"},
    {0x08, "Capcom"},
    {0x09, "Hot-B"},
    {0x0A, "Jaleco"},
    {0x0B, "Coconuts/Virgin"},
    {0x13, "Electronic Arts"},
    {0x18, "Hudson Soft"},
    {0x19, "S.C.P."},
    {0x1A, "Yanoman"},
    {0x25, "San-X"},
    {0x29, "Seta"},
    {0x33, "Nintendo"},
    {0x35, "Hector"},
    {0x3C, "Empire/Twilight"},
    {0x3E, "Gremlin Graphics"},
    {0x41, "Ubi Soft"},
    {0x47, "Spectrum Holobyte"},
    {0x49, "Irem"},
    {0x4D, "Malibu/Halestorm"},
    {0x4F, "U.S. Gold"},
    {0x50, "Absolute"},
    {0x51, "Acclaim"},
    {0x52, "Activision"},
    {0x53, "American Sammy"},
    {0x54, "Gametek"},
    {0x55, "Park Place"},
    {0x56, "LJN"},
    {0x57, "Matchbox/Source"},
    {0x5A, "BitmapBros/Mindscape"},
    {0x5C, "Taxan"},
    {0x5D, "Rare/Tradewest"},
    {0x60, "Titus"},
    {0x61, "Virgin"},
    {0x67, "Ocean"},
    {0x69, "Electronic Arts"},
    {0x6B, "Beam Software"},
    {0x6E, "Elite"},
    {0x6F, "Lorciel/Electrobrain"},
    {0x70, "Infogrames"},
    {0x71, "Interplay"},
    {0x72, "Broderbund"},
    {0x73, "Sculptured Software"},
    {0x75, "Sales Curve"},
    {0x78, "T-HQ/Equilibrium"},
    {0x79, "Accolade"},
    {0x7A, "Triffix Entertainmnt"},
    {0x7C, "Microprose/NMS"},
    {0x7F, "Kemco"},
    {0x80, "Misawa/NMS/Ubi Soft"},
    {0x83, "Loz-C/G. Amusements"},
    {0x86, "Tokuma Shoten/Zener"},
    {0x8B, "BulletProof Software"},
    {0x8C, "Vic Tokai"},
    {0x8F, "I'Max/Kid"},
    {0x92, "Video System"},
    {0x93, "Tsuburava/BEC"},
    {0x95, "NAS-NTV"},
    {0x97, "Kaneco"},
    {0x99, "ARC"},
    {0x9B, "Tecmo"},
    {0x9C, "Imagineer"},
    {0xA4, "Konami"},
    {0xA6, "Kawada"},
    {0xA7, "Takara/Asmik"},
    {0xA9, "Technos Japan"},
    {0xAA, "Broderbund"},
    {0xAC, "ToeiAnimation/Shouei "},
    {0xAD, "Toho Co, Ltd"},
    {0xAF, "Namcot"},
    {0xB1, "ASCII/Nexoft"},
    {0xB2, "Sotsu/Bandai"},
    {0xB4, "Enix"},
    {0xB6, "HAL"},
    {0xB7, "SNK"},
    {0xB9, "Pony Canyon"},
    {0xBA, "Culture Brain"},
    {0xBB, "SunSoft"},
    {0xBD, "Imagesoft"},
    {0xBF, "Sammy"},
    {0xC0, "Taito"},
    {0xC2, "Kemco"},
    {0xC3, "SquareSoft"},
    {0xC4, "Tokuma Shoten/Onion"},
    {0xC5, "Data East"},
    {0xC6, "Tonkin House"},
    {0xC8, "Koei"},
    {0xCA, "Palcom/Ultra"},
    {0xCB, "VAP Inc"},
    {0xCC, "Use Co. Ltd."},
    {0xCD, "Meldac/Live Planning"},
    {0xCE, "FCI/Pony Canyon"},
    {0xCF, "Angel/Toei"},
    {0xD1, "Sofel"},
    {0xD3, "Sigma"},
    {0xD4, "Activision"},
    {0xD6, "Naxat Soft/Toaplan"},
    {0xD9, "Banpresto"},
    {0xDA, "Tomy"},
    {0xDD, "NCS"},
    {0xDF, "Altron"},
    {0xE0, "Jaleco/KK DCE"},
    {0xE1, "Towachiki"},
    {0xE2, "Toei/Utaka"},
    {0xE5, "Epoch"},
    {0xE7, "Athena"},
    {0xE8, "Asmik"},
    {0xE9, "Natsume"},
    {0xEA, "King Records"},
    {0xEB, "Atlus"},
    {0xEC, "Ocean"},
    {0xEE, "IGS"},
}};

// MB1 to MB7 are the memory bank controllers, MM1 the multi-game one, CAM the
// camera cartridge, TA5 the TAMA5, HC1 and HC3 the HuC-1 and HuC-3
// controllers. Type 4's text is as it has always been listed.
// clang-format off
const std::array<GameBoyMemory, 29> kGameBoyMemoryTexts = {{
    {0x00, "ROM/   /   /   /"},
    {0x01, "ROM/MB1/   /   /"},
    {0x02, "ROM/MB1/RAM/   /"},
    {0x03, "ROM/MB1/RAM/BAT/"},
    {0x04, "ROM/MB2/-4-/-4-/"},
    {0x05, "ROM/MB2/   /   /"},
    {0x06, "ROM/MB2/   /BAT/"},
    {0x08, "ROM/   /RAM/   /"},
    {0x09, "ROM/   /RAM/BAT/"},
    {0x0B, "ROM/MM1/   /   /"},
    {0x0C, "ROM/MM1/RAM/   /"},
    {0x0D, "ROM/MM1/RAM/BAT/"},
    {0x0F, "ROM/MB3/   /BAT/"},
    {0x10, "ROM/MB3/RAM/BAT/"},
    {0x11, "ROM/MB3/   /   /"},
    {0x12, "ROM/MB3/RAM/   /"},
    {0x13, "ROM/MB3/RAM/BAT/"},
    {0x19, "ROM/MB5/   /   /"},
    {0x1A, "ROM/MB5/RAM/   /"},
    {0x1B, "ROM/MB5/RAM/BAT/"},
    {0x1C, "ROM/MB5/   /   /"},
    {0x1D, "ROM/MB5/RAM/   /"},
    {0x1E, "ROM/MB5/RAM/BAT/"},
    {0x20, "ROM/MB6/   /   /"},
    {0x22, "ROM/MB7/RAM/BAT/"},
    {0xFC, "ROM/CAM/RAM/BAT/"},
    {0xFD, "ROM/TA5/   /   /"},
    {0xFE, "ROM/HC3/RAM/BAT/"},
    {0xFF, "ROM/HC1/RAM/BAT/"},
}};
// clang-format on

std::optional<std::string_view> GameBoyLicenseeName(uint8_t code) {
  // The search stops at the first row whose code is not below the wanted one: 0x08 stops at its
  // own row, but 0x02, which has none, stops there too.
  auto found = std::lower_bound(
      kGameBoyLicensees.begin(), kGameBoyLicensees.end(), code,
      [](const GameBoyLicensee& entry, uint8_t wanted) { return entry.code < wanted; });
  // Codes above 0xEE run off the table, so the end test has to come before the row is read. The
  // second test turns away a neighbour, such as row 0x08 reached for 0x02.
  if (found == kGameBoyLicensees.end() || found->code != code) return std::nullopt;
  return found->name;
}

std::string_view GameBoyMemoryText(uint8_t cartridge_type) {
  auto found = std::lower_bound(
      kGameBoyMemoryTexts.begin(), kGameBoyMemoryTexts.end(), cartridge_type,
      [](const GameBoyMemory& entry, uint8_t wanted) { return entry.cartridge_type < wanted; });
  // Type 0x07 has no row and lands on 0x08, so the types must be compared again. With 0xFF as the
  // last row the search cannot reach the end; the end test matters once that row is gone.
  if (found == kGameBoyMemoryTexts.end() || found->cartridge_type != cartridge_type) {
    return kGameBoyNoMemoryText;
  }
  return found->text;
}

int GameBoyBankCount(uint8_t rom_size) {
  // Code 0 gives 2 banks of 16 KiB, and code 8 gives 512, which is 8 MiB.
  if (rom_size <= 8) return 2 << rom_size;  // 32 KiB to 8 MiB
  // These sizes are not powers of two, so the shift cannot give them: 72 banks of 16 KiB are 1152
  // KiB.
  switch (rom_size) {
    case 0x52: return 72;  // 1.1 MiB
    case 0x53: return 80;  // 1.25 MiB
    case 0x54: return 96;  // 1.5 MiB
    // Codes such as 0x09 or 0x55 end here; 0 cannot be mistaken for a real count, as the smallest
    // is 2.
    default: return 0;
  }
}

}  // namespace vorn

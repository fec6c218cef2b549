// Nintendo 64 images for the tests: a ROM in cartridge order with the header
// fields the listing shows, and the file of it in each byte order.
#pragma once

#include <cstdint>
#include <string>

#include "listing/detected_format.h"

namespace vorn::test {

// The header fields in ROM order (the file holds them byte-swapped).
struct Cartridge {
  std::string title;           // ROM 0x20, 20 bytes
  std::string ident = "NSME";  // ROM 0x3B media format, 0x3C-0x3D game code, 0x3E country
  char game_type = 'F';        // ROM 0x0F
};

// A ROM of `size` bytes in cartridge order (big-endian words).
inline std::string MakeRom(size_t size, const Cartridge& cartridge) {
  std::string rom(size, '\0');
  uint32_t seed = 777;
  for (char& c : rom) {
    seed = seed * 1103515245 + 12345;
    c = static_cast<char>(seed >> 16);
  }
  rom.replace(0, 4, "\x80\x37\x12\x40");
  rom.replace(0x0F, 1, 1, cartridge.game_type);
  rom.replace(0x20, 20, std::string(20, ' '));
  rom.replace(0x20, cartridge.title.size(), cartridge.title);
  rom.replace(0x3B, cartridge.ident.size(), cartridge.ident);
  return rom;
}

// The file of `rom` (a whole number of 32-bit words) stored in `order`.
inline std::string Stored(const std::string& rom, Nintendo64ByteOrder order) {
  std::string file = rom;
  for (size_t i = 0; i + 3 < rom.size(); i += 4) {
    switch (order) {
      case Nintendo64ByteOrder::kBigEndian: break;
      case Nintendo64ByteOrder::kByteSwapped:  // 37 80 40 12
        file.replace(i, 4, {rom[i + 1], rom[i], rom[i + 3], rom[i + 2]});
        break;
      case Nintendo64ByteOrder::kWordReversed:  // 40 12 37 80
        file.replace(i, 4, {rom[i + 3], rom[i + 2], rom[i + 1], rom[i]});
        break;
    }
  }
  return file;
}

}  // namespace vorn::test

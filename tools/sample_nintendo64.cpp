// One Nintendo 64 cartridge of 1 MiB, stored byte-swapped (every 16-bit word
// with its bytes exchanged), the order that checksum databases are made from.
#include <cstdint>
#include <string>
#include <utility>

#include "tools/sample_files.h"
#include "tools/sample_images.h"

namespace vorn::sample {
namespace {

constexpr size_t kRomSize = 1024 * 1024;

void PutBig32(std::string& rom, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) rom[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

std::string MakeRom() {
  std::string rom(kRomSize, '\0');
  // Boot code and program: a fixed pseudo-random fill.
  uint32_t seed = 0x64;
  for (size_t i = 0x40; i < rom.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    rom[i] = static_cast<char>(seed >> 24);
  }
  // The header in ROM order (big-endian words).
  PutBig32(rom, 0x00, 0x80371240);  // bus timing
  PutBig32(rom, 0x04, 0x0000000F);  // clock rate
  PutBig32(rom, 0x08, 0x80000400);  // boot address
  PutBig32(rom, 0x0C, 0x00001446);  // release; its last byte is the game type "F": save RAM
  PutBig32(rom, 0x10, 0x2B8F5C31);  // program checksums
  PutBig32(rom, 0x14, 0x9A07E1D4);
  std::string title = "SAMPLE SKIPPER";
  title.resize(20, ' ');
  rom.replace(0x20, 20, title);
  rom.replace(0x34, 7, 7, '\0');
  rom.replace(0x3B, 4, "NZKE");  // cartridge, game code "ZK", country "E": USA
  rom[0x3F] = 0;                 // version
  return rom;
}

}  // namespace

void WriteNintendo64Samples(const std::string& directory) {
  std::string image = MakeRom();
  for (size_t i = 0; i + 1 < image.size(); i += 2) std::swap(image[i], image[i + 1]);
  WriteSampleFile(directory + "/N64SAMPL.V64", image);
}

}  // namespace vorn::sample

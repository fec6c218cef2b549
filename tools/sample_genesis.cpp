// One Genesis cartridge of 512 KiB, written three ways: SMD with its 512-byte
// copier header, MGD, and BIN. All three list with the same titles, company,
// country and checksum.
#include <cstdint>
#include <string>

#include "tools/sample_files.h"
#include "tools/sample_images.h"

namespace vorn::sample {
namespace {

constexpr size_t kRomSize = 512 * 1024;

void Put(std::string& rom, size_t at, const std::string& text) {
  rom.replace(at, text.size(), text);
}

void PutBig32(std::string& rom, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) rom[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// A field of `width` characters, padded with spaces.
std::string Field(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string MakeRom() {
  std::string rom(kRomSize, '\0');
  // Program data: a fixed pseudo-random fill, so every block differs.
  uint32_t seed = 0x5E6A;
  for (size_t i = 0x200; i < rom.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    rom[i] = static_cast<char>(seed >> 24);
  }
  // 68000 vectors: the stack at the top of work RAM, the program at 0x200,
  // which starts with an endless loop ("bra.s *").
  PutBig32(rom, 0x000, 0x00FFFE00);
  PutBig32(rom, 0x004, 0x00000200);
  rom[0x200] = static_cast<char>(0x60);
  rom[0x201] = static_cast<char>(0xFE);

  Put(rom, 0x100, Field("SEGA MEGA DRIVE", 16));
  Put(rom, 0x110, "(C)T-50 1993.JAN");
  Put(rom, 0x120, Field("MARSH    RALLY", 48));
  Put(rom, 0x150, Field("MARSH RALLY CHAMPIONSHIP", 48));
  Put(rom, 0x180, "GM 00004102-00");
  Put(rom, 0x190, Field("J6", 16));
  PutBig32(rom, 0x1A0, 0x00000000);  // ROM start and end
  PutBig32(rom, 0x1A4, kRomSize - 1);
  PutBig32(rom, 0x1A8, 0x00FF0000);  // work RAM start and end
  PutBig32(rom, 0x1AC, 0x00FFFFFF);
  Put(rom, 0x1B0, "RA\xF8 ");  // battery-backed RAM on odd addresses
  PutBig32(rom, 0x1B4, 0x00200001);
  PutBig32(rom, 0x1B8, 0x0020FFFF);
  Put(rom, 0x1BC, Field("", 12));
  Put(rom, 0x1C8, Field("", 40));
  Put(rom, 0x1F0, Field("JUE", 16));

  // The header checksum: the 16-bit big-endian sum of everything after it.
  uint16_t sum = 0;
  for (size_t i = 0x200; i < rom.size(); i += 2) {
    sum = static_cast<uint16_t>(sum + (static_cast<unsigned char>(rom[i]) << 8) +
                                static_cast<unsigned char>(rom[i + 1]));
  }
  rom[0x18E] = static_cast<char>(sum >> 8);
  rom[0x18F] = static_cast<char>(sum);
  return rom;
}

// SMD: a 512-byte copier header, then 16 KiB blocks, each holding its odd
// bytes first and its even bytes after them.
std::string ToSmd(const std::string& rom) {
  std::string file(512, '\0');
  file[0] = static_cast<char>(rom.size() / 16384);  // number of blocks
  file[1] = 3;
  file[8] = static_cast<char>(0xAA);
  file[9] = static_cast<char>(0xBB);
  file[10] = 6;  // a Genesis program
  for (size_t block = 0; block < rom.size(); block += 16384) {
    for (size_t i = 1; i < 16384; i += 2) file += rom[block + i];
    for (size_t i = 0; i < 16384; i += 2) file += rom[block + i];
  }
  return file;
}

// MGD: every odd byte of the ROM, then every even byte.
std::string ToMgd(const std::string& rom) {
  std::string file;
  for (size_t i = 1; i < rom.size(); i += 2) file += rom[i];
  for (size_t i = 0; i < rom.size(); i += 2) file += rom[i];
  return file;
}

}  // namespace

void WriteGenesisSamples(const std::string& directory) {
  const std::string rom = MakeRom();
  WriteSampleFile(directory + "/GENSAMPL.SMD", ToSmd(rom));
  WriteSampleFile(directory + "/GENSAMPL.MGD", ToMgd(rom));
  WriteSampleFile(directory + "/GENSAMPL.BIN", rom);
}

}  // namespace vorn::sample

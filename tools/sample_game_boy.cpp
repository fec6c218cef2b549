// Game Boy sample images: a 128 KiB cartridge with bank controller, RAM and
// battery, and a 64 KiB one behind a 512-byte copier header. Headers are laid
// out as on the cartridge: entry point, the start of the logo, title, licensee
// codes, type, sizes, destination, version and both checksums.
#include <cstdint>
#include <string>

#include "tools/sample_files.h"
#include "tools/sample_images.h"

namespace vorn::sample {
namespace {

struct Cartridge {
  std::string title;  // at most 15 characters (0x143 is the colour flag)
  uint8_t cartridge_type = 0;
  uint8_t rom_size = 0;  // 32 KiB << n
  uint8_t ram_size = 0;
  uint8_t destination = 0;
  unsigned seed = 0;
};

std::string BuildRom(const Cartridge& cartridge) {
  std::string rom(size_t{32768} << cartridge.rom_size, '\0');
  uint32_t x = 0x6C8E9CF5u + cartridge.seed;
  for (char& byte : rom) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    byte = static_cast<char>(x);
  }
  // Interrupt vectors and code stay blank in the first KiB.
  rom.replace(0, 0x400, std::string(0x400, '\0'));
  rom.replace(0x100, 4, std::string("\x00\xC3\x50\x01", 4));  // nop; jp 0x0150
  rom.replace(0x104, 2, "\xCE\xED");  // the logo bitmap begins so; the rest stays blank here
  rom.replace(0x134, cartridge.title.size(), cartridge.title);
  rom.replace(0x144, 2, "01");  // new licensee code
  rom[0x147] = static_cast<char>(cartridge.cartridge_type);
  rom[0x148] = static_cast<char>(cartridge.rom_size);
  rom[0x149] = static_cast<char>(cartridge.ram_size);
  rom[0x14A] = static_cast<char>(cartridge.destination);
  rom[0x14B] = 0x33;  // see the new licensee code
  rom[0x14C] = 0x00;  // version
  unsigned char header_checksum = 0;
  for (size_t i = 0x134; i <= 0x14C; ++i) {
    header_checksum =
        static_cast<unsigned char>(header_checksum - static_cast<unsigned char>(rom[i]) - 1);
  }
  rom[0x14D] = static_cast<char>(header_checksum);
  unsigned global = 0;
  for (size_t i = 0; i < rom.size(); ++i) {
    if (i != 0x14E && i != 0x14F) global += static_cast<unsigned char>(rom[i]);
  }
  rom[0x14E] = static_cast<char>((global >> 8) & 0xFF);  // big-endian, unlike the rest
  rom[0x14F] = static_cast<char>(global & 0xFF);
  return rom;
}

}  // namespace

void WriteGameBoySamples(const std::string& directory) {
  WriteSampleFile(directory + "/POCKET.GB",
                  BuildRom({"VORN SAMPLE GB", 0x03, 0x02, 0x02, 0x01, 1}));
  WriteSampleFile(directory + "/POCKETH.GB",
                  std::string(512, '\0') + BuildRom({"VORN HEADER GB", 0x01, 0x01, 0x00, 0x00, 2}));
}

}  // namespace vorn::sample

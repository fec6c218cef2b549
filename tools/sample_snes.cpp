// Super Nintendo sample images: a LoROM and a HiROM cartridge, each as a bare
// ROM and behind a 512-byte copier header, and a LoROM cartridge split into
// two part files. Headers are laid out as on the cartridge: internal header
// with map mode, sizes, country, licensee, checksum and its complement, the
// extended header's maker code, and the reset vector.
#include <cstdint>
#include <string>

#include "tools/sample_files.h"
#include "tools/sample_images.h"

namespace vorn::sample {
namespace {

struct Cartridge {
  std::string title;  // at most 21 characters
  bool hirom = false;
  uint8_t rom_type = 0;  // RAM and special chip
  uint8_t rom_size = 0;  // 2^n KiB
  uint8_t sram_size = 0;
  uint8_t country = 0;
  size_t size = 0;  // bytes of ROM data
  unsigned seed = 0;
};

void Put16(std::string& rom, size_t at, unsigned value) {
  rom[at] = static_cast<char>(value & 0xFF);
  rom[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

std::string BuildRom(const Cartridge& cartridge) {
  std::string rom(cartridge.size, '\0');
  uint32_t x = 0x2545F491u + cartridge.seed;
  for (char& byte : rom) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    byte = static_cast<char>(x);
  }
  // The first KiB of the first bank is code (no-operations), as is common in
  // front of an entry point; so is where other families keep their marks.
  rom.replace(0, 0x400, std::string(0x400, '\xEA'));

  const size_t header = cartridge.hirom ? 0xFFC0 : 0x7FC0;
  // The places where a header could stand but this cartridge has none hold
  // nothing that reads as a checksum pair.
  for (size_t pair : {0x7FDCu, 0xFFDCu, 0x81DCu, 0x101DCu, 0x7DDCu, 0xFDDCu}) {
    if (pair != header + 0x1C && pair + 4 <= rom.size()) rom.replace(pair, 4, std::string(4, '\0'));
  }

  std::string title = cartridge.title;
  title.resize(21, ' ');
  rom.replace(header - 0x10, 2, "01");    // maker code
  rom.replace(header - 0x0E, 4, "AVSE");  // game code
  rom.replace(header - 0x0A, 10, std::string(10, '\0'));
  rom.replace(header, 21, title);
  rom[header + 0x15] = static_cast<char>(cartridge.hirom ? 0x21 : 0x20);  // map mode
  rom[header + 0x16] = static_cast<char>(cartridge.rom_type);
  rom[header + 0x17] = static_cast<char>(cartridge.rom_size);
  rom[header + 0x18] = static_cast<char>(cartridge.sram_size);
  rom[header + 0x19] = static_cast<char>(cartridge.country);
  rom[header + 0x1A] = 0x33;          // see the maker code
  rom[header + 0x1B] = 0x00;          // version
  Put16(rom, header + 0x3C, 0x8000);  // reset vector
  // Checksum: the sum of every byte. Complement and checksum always add up to
  // 0xFFFF, so their four bytes add the same to the sum whatever they hold.
  Put16(rom, header + 0x1C, 0xFFFF);
  Put16(rom, header + 0x1E, 0x0000);
  unsigned sum = 0;
  for (char byte : rom) sum += static_cast<unsigned char>(byte);
  sum &= 0xFFFF;
  Put16(rom, header + 0x1C, sum ^ 0xFFFF);
  Put16(rom, header + 0x1E, sum);
  return rom;
}

// The 512-byte header of a copier: the size in 8 KiB blocks, and for the SWC
// kind its marks at 8 to 10.
std::string CopierHeader(size_t rom_size, bool swc) {
  std::string head(512, '\0');
  Put16(head, 0, static_cast<unsigned>(rom_size / 8192));
  if (swc) head.replace(8, 3, "\xAA\xBB\x04");
  return head;
}

}  // namespace

void WriteSnesSamples(const std::string& directory) {
  const std::string lorom = BuildRom({"VORN SAMPLE LOROM", false, 0x02, 0x08, 0x03, 1, 0x40000, 1});
  WriteSampleFile(directory + "/LOROM.SFC", lorom);
  WriteSampleFile(directory + "/LOROM.SMC", CopierHeader(lorom.size(), false) + lorom);

  const std::string hirom = BuildRom({"VORN SAMPLE HIROM", true, 0x00, 0x08, 0x00, 0, 0x40000, 2});
  WriteSampleFile(directory + "/HIROM.SFC", hirom);
  WriteSampleFile(directory + "/HIROM.SWC", CopierHeader(hirom.size(), true) + hirom);

  // A copier splits an image into parts that each carry their own header.
  const std::string split = BuildRom({"VORN SAMPLE SPLIT", false, 0x00, 0x08, 0x00, 2, 0x40000, 3});
  const size_t half = split.size() / 2;
  WriteSampleFile(directory + "/SPLIT.1", CopierHeader(half, false) + split.substr(0, half));
  WriteSampleFile(directory + "/SPLIT.2", CopierHeader(half, false) + split.substr(half));
}

}  // namespace vorn::sample

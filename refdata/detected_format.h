// What the format detector found out about the file under examination. One
// instance lives beside the scan context; each detection overwrites it, and the
// decoders and the ROM checksum read it before the next file is detected.
#pragma once

#include <cstdint>

namespace vorn {

// Which image the detector recognised.
enum class DetectedKind : int {
  kUnrecognised = -1,
  kSnes = 0,
  kGenesisInterleaved = 1,  // odd and even bytes apart: SMD blocks or MGD halves
  kGenesisPlain = 2,
  kGameBoy = 3,
  kNintendo64 = 4,
};

// How a Nintendo 64 image's bytes lie in its file. The cartridge holds
// big-endian 32-bit words, and files keep them so (the file begins 80 37 12
// 40), with the two bytes of every 16-bit word exchanged (37 80 40 12), or
// with every 32-bit word reversed (40 12 37 80).
enum class Nintendo64ByteOrder : int { kBigEndian, kByteSwapped, kWordReversed };

// In every order a ROM byte stays in its aligned group of four: ROM address
// `a` lies at file offset `a` XOR this mask.
constexpr uint64_t Nintendo64AddressMask(Nintendo64ByteOrder order) {
  switch (order) {
    case Nintendo64ByteOrder::kBigEndian: return 0;
    case Nintendo64ByteOrder::kByteSwapped: return 1;
    case Nintendo64ByteOrder::kWordReversed: return 3;
  }
  return 1;
}

// The file offset of ROM address `rom_address` of an image stored in `order`.
constexpr uint64_t Nintendo64FileOffset(Nintendo64ByteOrder order, uint64_t rom_address) {
  return rom_address ^ Nintendo64AddressMask(order);
}

struct DetectedFormat {
  DetectedKind kind = DetectedKind::kUnrecognised;
  // Bytes in front of the image data proper: 0 or 512 (the copier header),
  // 1536 for Nintendo 64 images.
  int copier_header_size = 0;
  // File position of the SNES header block (0x7FC0, 0x81C0, 0xFFC0 or 0x101C0;
  // the copier header is included). Written only for SNES images.
  uint32_t snes_header_offset = 0;
  // The byte order of a Nintendo 64 image. Written only for those.
  Nintendo64ByteOrder nintendo64_order = Nintendo64ByteOrder::kByteSwapped;
};

// Below this header position an SNES image is LoROM, from it on HiROM.
inline constexpr uint32_t kSnesHiRomThreshold = 40000;

}  // namespace vorn

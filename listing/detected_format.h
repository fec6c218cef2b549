// What the format detector found out about the file under examination. The
// scan context carries it from the detector to the decoders; each detection
// overwrites it. Where each family's bytes lie, given these facts, is the
// family's own layout (ident/*_rom.h).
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

}  // namespace vorn

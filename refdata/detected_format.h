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

struct DetectedFormat {
  DetectedKind kind = DetectedKind::kUnrecognised;
  // Bytes in front of the image data proper: 0 or 512 (the copier header),
  // 1536 for Nintendo 64 images.
  int copier_header_size = 0;
  // File position of the SNES header block (0x7FC0, 0x81C0, 0xFFC0 or 0x101C0;
  // the copier header is included). Written only for SNES images.
  uint32_t snes_header_offset = 0;
};

// Below this header position an SNES image is LoROM, from it on HiROM.
inline constexpr uint32_t kSnesHiRomThreshold = 40000;

}  // namespace vorn

// The ROM checksum: CRC-32/CKSUM over an image's ROM data, so that one
// cartridge gives one checksum whatever its copier header, storage layout or
// split into part files. It takes the pieces of ROM that the image's family
// reader hands on (refdata/rom_piece.h) and, told by a layout code, what it
// leaves out of them, where it starts and stops and in which order it takes
// them: the header regions of the cartridges, Genesis ROM in the SMD block
// arrangement, Nintendo 64 ROM byte-swapped, SNES HiROM banks odd ones first.
// It reads no file and prints nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/status.h"
#include "refdata/rom_piece.h"

namespace vorn {

enum class ChecksumLayout : int {
  kUnknown = 0,  // a file no decoder recognised (NES, LYNX, 512-byte rules)
  kSnesLoRom = 1,
  kGenesisSmd = 2,  // interleaved in 16 KiB blocks
  kGenesisMgd = 3,  // odd bytes, then even bytes, in two halves
  kGenesisBin = 4,  // plain
  kGameBoy = 5,
  kNintendo64 = 6,  // taken in the byte-swapped order
  kPartFile = 7,    // second and later part of a split SNES LoROM or SMD image
  kSnesHiRom = 8,   // HiROM image with all its part files
};

// What the checksum knows of an image besides its bytes.
struct ChecksumImage {
  ChecksumLayout layout = ChecksumLayout::kUnknown;  // a code outside 1 to 8 counts as 0
  // The first file's length as the caller measured it (layout 8 takes the
  // parts' lengths instead).
  uint64_t size = 0;
  uint64_t copier_header_size = 0;  // of the first file
  uint64_t snes_header_offset = 0;  // file position of the SNES header block (layout 1)
};

// One checksum being taken. Layouts 1 and 2 take the further parts of a split
// image as layout 7 does; layout 8 takes its parts itself. A size smaller than
// the data's start leaves the data no limit: it runs to the end of the file
// (and for layouts 3 and 4 there is no block).
class RomChecksum {
 public:
  explicit RomChecksum(const ChecksumImage& image);

  // Before the first piece: the image's files, the first one first.
  void Begin(const std::vector<RomPart>& parts);
  // How far into part `part` (a ROM position) it wants pieces.
  uint64_t WantedEnd(size_t part) const;
  void Take(const RomPiece& piece);
  // The checksum, or a failure with nothing to print when a Genesis MGD or
  // BIN block the size promised did not come (the file is shorter than it
  // was measured, or could not be read).
  Result<uint32_t> Finish() const;

 private:
  // Where the data of a part lies: positions from `from` to `to` are taken,
  // but for those from `window_start` to `window_end`.
  struct Span {
    uint64_t from = 0;
    uint64_t to = kRomToTheEnd;
    uint64_t window_start = 0;
    uint64_t window_end = 0;
  };
  // The bytes taken in: the register and how many there were.
  struct Feed {
    uint32_t reg = 0;
    uint64_t count = 0;
  };

  Span SpanOf(size_t part) const;
  void TakeInOrder(const Span& span, uint64_t position, const unsigned char* bytes, size_t length,
                   unsigned exchange);
  void TakeGenesisBlocks(const Span& span, const RomPiece& piece);
  void TakeHiRom(const RomPiece& piece);
  void DecideUnknownFile(const RomPiece& first);

  ChecksumImage image_;
  std::vector<RomPart> parts_;
  Feed feed_;
  // Layouts 3 and 4: the ROM positions of the first file that came.
  uint64_t reached_ = 0;
  // Layout 0: where its data lies, once the file's first bytes told.
  bool decided_ = false;
  Span unknown_;
  // Layout 8: the odd banks' and the even banks' bytes, and where each pass
  // has got to.
  Feed odd_banks_;
  Feed even_banks_;
  uint64_t j_odd_ = 0;
  uint64_t j_even_ = 0;
};

}  // namespace vorn

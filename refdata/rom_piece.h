// The ROM of an image in cartridge order, as a family's reader hands it to the
// digests that are taken of it (ident/ reads, refdata/rom_digests.h takes).
//
// An image is one file or the parts of a split image. The reader names the
// parts first (RomPart), then hands on the ROM bytes of each part in order,
// piece by piece: each piece a large stretch of ROM (up to a read of 128 KiB),
// in the form the file stores it, so that no reader rearranges bytes that a
// digest may take as they lie. ROM positions count from the first ROM byte of
// the part, behind its copier header. The pieces of a part follow one another
// without a gap; those of the four decoded families start on a multiple of
// 32 KiB (whole SNES banks, Genesis blocks, Nintendo 64 words), and all but
// the last of a part end on one. What "cartridge order" means per family is
// its reader's (ident/*_rom.h): SNES parts joined in ROM order, Genesis in
// plain (BIN) order, Nintendo 64 big-endian, all else as the file holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn {

// No end: as far as the file goes.
inline constexpr uint64_t kRomToTheEnd = UINT64_MAX;

// One file of an image: the image file itself or a part of a split image.
struct RomPart {
  uint64_t length = 0;  // the file's length, as measured
  uint64_t header = 0;  // bytes in front of its ROM data (a copier header)
};

// How a piece holds its stretch of ROM.
enum class PieceForm {
  // `bytes`, the ROM byte at position p of the piece at bytes[p XOR order_mask]
  // (Nintendo 64 files keep their words in three orders); a byte whose place
  // lies past the end of the piece lies where it is.
  kInOrder,
  // Genesis 16 KiB blocks, each as its odd-addressed bytes (8 KiB) and its
  // even-addressed bytes: block b's at odd + b * stride and even + b *
  // stride. An SMD file holds them one after the other (stride 16 KiB, the
  // even half 8 KiB after the odd one), an MGD file in its two halves (stride
  // 8 KiB). A last block shorter than 16 KiB (an SMD file that ends inside
  // one) holds as many bytes of its odd half, then of its even half, as the
  // file has.
  kGenesisBlocks,
};

struct RomPiece {
  size_t part = 0;        // which file of the image
  uint64_t position = 0;  // ROM position of the piece's first byte in its part
  size_t length = 0;      // ROM bytes in the piece
  PieceForm form = PieceForm::kInOrder;
  const unsigned char* bytes = nullptr;  // kInOrder
  unsigned order_mask = 0;               // kInOrder: 0 to 3
  const unsigned char* odd = nullptr;    // kGenesisBlocks
  const unsigned char* even = nullptr;   // kGenesisBlocks
  size_t stride = 0;                     // kGenesisBlocks
};

// Genesis blocks: 16 KiB of ROM, held as 8 KiB of odd and 8 KiB of even bytes.
inline constexpr size_t kGenesisBlockSize = 16384;
inline constexpr size_t kGenesisHalfBlock = kGenesisBlockSize / 2;

// The piece's bytes in ROM order: `piece.bytes` itself when they lie so,
// else a copy in `scratch`. A last Genesis block shorter than 16 KiB is
// copied as it lies.
const unsigned char* CartridgeOrderBytes(const RomPiece& piece,
                                         std::vector<unsigned char>& scratch);

}  // namespace vorn

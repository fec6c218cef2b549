// Where a Sega Genesis image's ROM lies, in its three file layouts:
//   SMD  blocks of 16 KiB behind the copier header, each holding the odd ROM
//        bytes of its 16 KiB first and the even ones after them; a split image
//        goes on in its further part files, each behind its own copier header;
//   MGD  all odd ROM bytes in the first half of the file, the even ones in the
//        second half;
//   BIN  the ROM bytes in order behind the copier header.
#pragma once

#include <cstdint>
#include <vector>

#include "ident/rom_pieces.h"
#include "ident/split_image.h"
#include "platform/status.h"
#include "refdata/rom_digests.h"

namespace vorn {

enum class GenesisLayout : int { kSmd = 0, kMgd = 1, kBin = 2 };

// The file offset of ROM address `address`, as the decoder reads the
// cartridge header: in its SMD block (the odd byte in the first 8 KiB, the
// even one in the second), in its MGD half (no copier header assumed), or in
// order.
uint64_t GenesisFileOffset(GenesisLayout layout, uint64_t copier_header_size, uint64_t file_size,
                           uint64_t address);

struct GenesisImage {
  GenesisLayout layout = GenesisLayout::kSmd;
  uint64_t size = 0;                // of the image file, as measured
  uint64_t copier_header_size = 0;  // as detected
  // The further parts of a split SMD image (those of the other layouts are
  // not read).
  std::vector<SplitPart> further_parts;
};

// Hands the image's ROM to the digests: SMD and MGD as 16 KiB blocks in the
// form the file holds them, BIN in order. MGD is read in whole blocks, its
// halves where the measured size puts them, behind the copier header (the
// checksum has always read it so). Fails when the image file does not open.
Status ReadGenesisRom(const RomFile& file, const GenesisImage& image, RomDigests& digests);

// What its ROM checksum knows of it: layout 2 (with layout 7 for the further
// parts), 3 or 4.
ChecksumImage GenesisChecksumImage(const GenesisImage& image);

// Its ROM checksum: layout 2 (with layout 7 for the further parts), 3 or 4.
// A failure without a message when an MGD or BIN block did not come.
Result<uint32_t> GenesisRomChecksum(const RomFile& file, const GenesisImage& image);

}  // namespace vorn

// Where a Super Nintendo image's ROM lies: behind the copier header of the
// image file, then behind the copier header of each further part file of a
// split image, in the order of the parts. LoROM images (header block at the
// end of the first 32 KiB bank) and HiROM images (at the end of the first
// 64 KiB) lie alike; they differ in the checksum the suite takes of them.
#pragma once

#include <cstdint>
#include <vector>

#include "ident/rom_pieces.h"
#include "ident/split_image.h"
#include "platform/status.h"
#include "refdata/rom_digests.h"

namespace vorn {

// Below this header position an SNES image is LoROM, from it on HiROM.
inline constexpr uint32_t kSnesHiRomThreshold = 40000;

struct SnesImage {
  uint64_t size = 0;                // of the image file, as measured
  uint64_t copier_header_size = 0;  // of the image file, as detected
  uint64_t header_offset = 0;       // file position of the SNES header block
  std::vector<SplitPart> further_parts;
};

constexpr bool IsSnesHiRom(uint64_t header_offset) { return header_offset >= kSnesHiRomThreshold; }

// Hands the image's ROM to the digests. A HiROM image's files are measured
// here, and each one's copier header is told by its length, as for the
// further parts (the HiROM checksum has always read them so); a LoROM image
// file's is the detected one. Fails when the image file does not open (with
// no message for a HiROM image, as its checksum has always had it).
Status ReadSnesRom(const RomFile& file, const SnesImage& image, RomDigests& digests);

// What its ROM checksum knows of it: layout 1 (with layout 7 for the further
// parts) for LoROM, layout 8 for HiROM.
ChecksumImage SnesChecksumImage(const SnesImage& image);

// Its ROM checksum: layout 1 (with layout 7 for the further parts) for LoROM,
// layout 8 for HiROM.
Result<uint32_t> SnesRomChecksum(const RomFile& file, const SnesImage& image);

}  // namespace vorn

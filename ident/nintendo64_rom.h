// Where a Nintendo 64 image's ROM lies: the whole file, from its first byte,
// in one of three byte orders. The cartridge holds big-endian 32-bit words;
// files keep them so, with the two bytes of every 16-bit word exchanged, or
// with every 32-bit word reversed (listing/detected_format.h). In every order
// a ROM byte stays in its aligned group of four.
#pragma once

#include <cstdint>

#include "ident/rom_pieces.h"
#include "listing/detected_format.h"
#include "platform/status.h"
#include "refdata/rom_digests.h"

namespace vorn {

// ROM address `a` lies at file offset `a` XOR this mask.
constexpr unsigned Nintendo64AddressMask(Nintendo64ByteOrder order) {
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

// Hands the image's ROM to the digests, each piece with the mask of its byte
// order; fails when the file does not open. `size` is the file's length as
// measured.
Status ReadNintendo64Rom(const RomFile& file, uint64_t size, Nintendo64ByteOrder order,
                         RomDigests& digests);

// Its ROM checksum (layout 6), the same for the three files of one cartridge.
Result<uint32_t> Nintendo64RomChecksum(const RomFile& file, uint64_t size,
                                       Nintendo64ByteOrder order);

}  // namespace vorn

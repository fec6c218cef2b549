/*
 * Reads the file as one headerless part and leaves its bytes as stored; the mask passed along
 * tells the digests where each ROM byte lies.
 */
#include "ident/nintendo64_rom.h"

namespace vorn {

Status ReadNintendo64Rom(const RomFile& file, uint64_t size, Nintendo64ByteOrder order,
                         RomDigests& digests) {
  Result<OpenedRom> open = OpenRom(file);
  if (!open) return open.status();
  const RomPart whole{size, 0};
  digests.Begin({whole});
  // For kWordReversed the mask is 3, so ROM bytes 0 to 3 lie at offsets 3, 2, 1, 0.
  ReadPart(open->file, open->at_start, 0, whole,
           PartForm{PieceForm::kInOrder, Nintendo64AddressMask(order)}, digests);
  return Status();
}

Result<uint32_t> Nintendo64RomChecksum(const RomFile& file, uint64_t size,
                                       Nintendo64ByteOrder order) {
  return ChecksumOfPieces(
      ChecksumImage{ChecksumLayout::kNintendo64, size, 0, 0},
      [&](RomDigests& digests) { return ReadNintendo64Rom(file, size, order, digests); });
}

}  // namespace vorn

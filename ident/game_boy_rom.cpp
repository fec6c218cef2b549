/*
 * Feeds a Game Boy image to the digests as one part in file order; the checksum runs the same
 * read, so both see the same bytes.
 */
#include "ident/game_boy_rom.h"

namespace vorn {

Status ReadGameBoyRom(const RomFile& file, uint64_t size, uint64_t copier_header_size,
                      RomDigests& digests) {
  Result<OpenedRom> open = OpenRom(file);
  if (!open) return open.status();
  const RomPart whole{size, copier_header_size};
  // Begin goes first: the digests learn the part's length and header before its pieces.
  digests.Begin({whole});
  ReadPart(open->file, open->at_start, 0, whole, PartForm{}, digests);
  return Status();
}

Result<uint32_t> GameBoyRomChecksum(const RomFile& file, uint64_t size,
                                    uint64_t copier_header_size) {
  return ChecksumOfPieces(
      ChecksumImage{ChecksumLayout::kGameBoy, size, copier_header_size, 0},
      [&](RomDigests& digests) { return ReadGameBoyRom(file, size, copier_header_size, digests); });
}

}  // namespace vorn

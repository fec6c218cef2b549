/*
 * Hands a Super Nintendo image to the digests as one list of parts, the image file first. The
 * header position alone decides between LoROM and HiROM, and with it how the first part is
 * measured and which checksum layout applies. SnesRomChecksum pairs that layout with a callback
 * that runs ReadSnesRom.
 */
#include "ident/snes_rom.h"

#include "platform/platform.h"

namespace vorn {

Status ReadSnesRom(const RomFile& file, const SnesImage& image, RomDigests& digests) {
  const bool hirom = IsSnesHiRom(image.header_offset);
  Result<OpenedRom> open = OpenRom(file);
  if (!open) return hirom ? Status::Failure("") : open.status();
  std::vector<RomPart> parts;
  if (hirom) {
    const uint64_t length = StreamLength(open->file);  // which leaves it at the end
    // Measuring moved the stream, so ReadPart must not take it to be at its start.
    open->at_start = false;
    parts.push_back(RomPart{length, PartHeaderSize(length)});
  } else {
    parts.push_back(RomPart{image.size, image.copier_header_size});
  }
  for (const SplitPart& part : image.further_parts) {
    parts.push_back(RomPart{part.length, PartHeaderSize(part.length)});
  }
  // The list is complete before any ROM byte is read; after parts[0] it matches further_parts one
  // for one.
  digests.Begin(parts);
  ReadPart(open->file, open->at_start, 0, parts[0], PartForm{}, digests);
  return ReadFurtherParts(image.further_parts, parts, PartForm{}, digests);
}

ChecksumImage SnesChecksumImage(const SnesImage& image) {
  ChecksumImage checksum;
  checksum.layout =
      IsSnesHiRom(image.header_offset) ? ChecksumLayout::kSnesHiRom : ChecksumLayout::kSnesLoRom;
  checksum.size = image.size;
  checksum.copier_header_size = image.copier_header_size;
  checksum.snes_header_offset = image.header_offset;
  return checksum;
}

Result<uint32_t> SnesRomChecksum(const RomFile& file, const SnesImage& image) {
  return ChecksumOfPieces(SnesChecksumImage(image),
                          [&](RomDigests& digests) { return ReadSnesRom(file, image, digests); });
}

}  // namespace vorn

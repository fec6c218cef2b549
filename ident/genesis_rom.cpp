/*
 * Maps ROM addresses to file offsets and streams an image's ROM to the digests, block layouts as
 * they lie in the file. A read opens the file, lists the parts, passes the list to Begin and only
 * then delivers pieces; the checksum wraps that same read. SMD and BIN go through the shared part
 * reader, while MGD needs its own loop because each block is gathered from two distant places.
 */
#include "ident/genesis_rom.h"

#include <cstdio>

namespace vorn {
namespace {

// MGD: block k is the k-th 8 KiB of each half, read a few blocks at a time.
// Stops at a block that does not come whole.
void ReadMgd(std::FILE* file, const RomPart& part, RomDigests& digests) {
  // A file shorter than its header counts as empty; the bare unsigned subtraction would wrap to a
  // huge length.
  const uint64_t data = part.length > part.header ? part.length - part.header : 0;
  const uint64_t blocks = data / kGenesisBlockSize;
  // Half of all the data, not of the whole blocks: 40000 bytes hold 2 blocks, yet the even bytes
  // start 20000 behind the header.
  const uint64_t second_half = part.header + data / 2;
  unsigned char* buffer = RomReadBuffer();
  unsigned char* odd = buffer;
  unsigned char* even = buffer + kRomReadSize / 2;
  constexpr uint64_t kBlocksPerRead = kRomReadSize / kGenesisBlockSize;
  for (uint64_t k = 0; k < blocks; k += kBlocksPerRead) {
    // Ends early once the digests want nothing further of part 0.
    if (k * kGenesisBlockSize >= digests.WantedEnd(0)) return;
    const uint64_t count = blocks - k < kBlocksPerRead ? blocks - k : kBlocksPerRead;
    const size_t want = static_cast<size_t>(count * kGenesisHalfBlock);
    if (!SeekRom(file, part.header + k * kGenesisHalfBlock) ||
        std::fread(odd, 1, want, file) != want) {
      return;
    }
    if (!SeekRom(file, second_half + k * kGenesisHalfBlock) ||
        std::fread(even, 1, want, file) != want) {
      return;
    }
    RomPiece piece;
    // Positions count ROM bytes, so they advance by twice what is read from either half.
    piece.position = k * kGenesisBlockSize;
    piece.length = static_cast<size_t>(count * kGenesisBlockSize);
    piece.form = PieceForm::kGenesisBlocks;
    piece.odd = odd;
    piece.even = even;
    piece.stride = kGenesisHalfBlock;
    digests.Take(piece);
  }
}

}  // namespace

// For SMD with a 512-byte header, address 0 is even and gives 512 + 8192 = 8704, while address 1
// gives 512.
uint64_t GenesisFileOffset(GenesisLayout layout, uint64_t copier_header_size, uint64_t file_size,
                           uint64_t address) {
  const bool odd = address % 2 == 1;
  switch (layout) {
    case GenesisLayout::kSmd: {
      const uint64_t in_block = address % kGenesisBlockSize;
      return copier_header_size + (address - in_block) + (odd ? 0 : kGenesisHalfBlock) +
             in_block / 2;
    }
    case GenesisLayout::kMgd: return (odd ? 0 : file_size / 2) + address / 2;
    case GenesisLayout::kBin: return copier_header_size + address;
  }
  return copier_header_size + address;
}

Status ReadGenesisRom(const RomFile& file, const GenesisImage& image, RomDigests& digests) {
  Result<OpenedRom> open = OpenRom(file);
  if (!open) return open.status();
  std::vector<RomPart> parts{RomPart{image.size, image.copier_header_size}};
  const bool smd = image.layout == GenesisLayout::kSmd;
  if (smd) {
    // Further parts follow the image file, so further part i stands at parts[i + 1]; its header
    // size is worked out from its own length.
    for (const SplitPart& part : image.further_parts) {
      parts.push_back(RomPart{part.length, PartHeaderSize(part.length)});
    }
  }
  digests.Begin(parts);
  switch (image.layout) {
    case GenesisLayout::kSmd: {
      const PartForm blocks{PieceForm::kGenesisBlocks, 0};
      ReadPart(open->file, open->at_start, 0, parts[0], blocks, digests);
      return ReadFurtherParts(image.further_parts, parts, blocks, digests);
    }
    case GenesisLayout::kMgd: ReadMgd(open->file, parts[0], digests); break;
    case GenesisLayout::kBin:
      ReadPart(open->file, open->at_start, 0, parts[0], PartForm{}, digests);
      break;
  }
  // For MGD this tells only that the file opened; ReadMgd does not report a short read.
  return Status();
}

ChecksumImage GenesisChecksumImage(const GenesisImage& image) {
  ChecksumImage checksum;
  switch (image.layout) {
    case GenesisLayout::kSmd: checksum.layout = ChecksumLayout::kGenesisSmd; break;
    case GenesisLayout::kMgd: checksum.layout = ChecksumLayout::kGenesisMgd; break;
    case GenesisLayout::kBin: checksum.layout = ChecksumLayout::kGenesisBin; break;
  }
  checksum.size = image.size;
  checksum.copier_header_size = image.copier_header_size;
  return checksum;
}

Result<uint32_t> GenesisRomChecksum(const RomFile& file, const GenesisImage& image) {
  return ChecksumOfPieces(GenesisChecksumImage(image), [&](RomDigests& digests) {
    return ReadGenesisRom(file, image, digests);
  });
}

}  // namespace vorn

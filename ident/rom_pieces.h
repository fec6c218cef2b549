// Reading an image's ROM in pieces, for the family readers beside the
// decoders (snes_rom.h, genesis_rom.h, game_boy_rom.h, nintendo64_rom.h): the
// image file, open already or opened here; its parts read one after another
// in large reads (no byte at a time); and the file that no decoder recognised,
// read as it lies. What the readers hand on is laid down in
// refdata/rom_piece.h, who takes it in refdata/rom_digests.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ident/split_image.h"
#include "platform/owned_file.h"
#include "platform/status.h"
#include "refdata/rom_checksum.h"
#include "refdata/rom_digests.h"
#include "refdata/rom_piece.h"

namespace vorn {

// The image file to read: open already as `stream` (at any position; it stays
// open), or, when that is null, opened here by `path`, which also names it in
// messages.
struct RomFile {
  std::FILE* stream = nullptr;
  std::string path;
};

// An image file open for reading.
struct OpenedRom {
  OwnedFile opened;           // when it was opened here
  std::FILE* file = nullptr;  // the caller's stream or `opened`
  bool at_start = false;      // just opened: it stands at 0
};

// `rom`, open for reading in large pieces; a failure says "Could not open %s
// for reading\n".
Result<OpenedRom> OpenRom(const RomFile& rom);

// False when the file cannot be moved to `position`.
bool SeekRom(std::FILE* file, uint64_t position);

// The readers read at most this many bytes at a time, into one buffer per
// thread (RomReadBuffer): a whole number of Genesis blocks and SNES banks.
inline constexpr size_t kRomReadSize = 128 * 1024;
unsigned char* RomReadBuffer();

// How the bytes of a part lie in its file: in ROM order, its words in a
// Nintendo 64 byte order (`order_mask` as in RomPiece), or as Genesis SMD
// blocks.
struct PartForm {
  PieceForm form = PieceForm::kInOrder;
  unsigned order_mask = 0;
};

// Hands part `index` of an image, `part` (in `file`), to the digests in
// pieces: its bytes from the end of its copier header on, as far as the
// digests want them or the file goes.
void ReadPart(std::FILE* file, bool at_start, size_t index, const RomPart& part, PartForm form,
              RomDigests& digests);

// The further parts of a split image, parts 1, 2, ... of `parts` (part 0 is
// the image file): each opened by its name in turn and read by ReadPart. A part
// that no longer opens fails the image ("Could not open file %s\n"): no digest
// of fewer parts than it has is taken.
Status ReadFurtherParts(const std::vector<SplitPart>& further, const std::vector<RomPart>& parts,
                        PartForm form, RomDigests& digests);

// The ROM checksum of `image`, taken of the pieces `read` hands to the digests.
Result<uint32_t> ChecksumOfPieces(const ChecksumImage& image,
                                  const std::function<Status(RomDigests&)>& read);

// A file that no decoder recognised: all its bytes as it holds them, from the
// first on (a header that it may begin with is the digests' to tell).
Status ReadUnknownFile(const RomFile& file, uint64_t size, RomDigests& digests);
// Its ROM checksum (layout 0), `size` as the caller measured it.
Result<uint32_t> UnknownFileChecksum(const RomFile& file, uint64_t size);

}  // namespace vorn

// The digests taken of one image in one pass over its ROM: its family's
// reader (ident/) names the image's files to them, then hands each piece of
// ROM to every one of them, as far as any of them wants it.
//
// A further digest of the same bytes (a CRC-32 as ZIP has it, a SHA-1) is one
// more member here, with its line in each of the three functions: the readers
// stay as they are. A digest that wants the ROM in plain order takes each
// piece through CartridgeOrderBytes (refdata/rom_piece.h); one that wants the
// whole file reads to the end of each part (kRomToTheEnd).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "refdata/dump_digest.h"
#include "refdata/rom_checksum.h"
#include "refdata/rom_piece.h"

namespace vorn {

struct RomDigests {
  std::optional<RomChecksum> checksum;  // the suite's ROM checksum
  std::optional<DumpDigester> dump;     // the digests that DAT files list
  // Also sees every piece, as far as the digests want them (a check of what
  // the readers hand on).
  std::function<void(const RomPiece&)> tap;

  // Before the first piece: the image's files, the first one first.
  void Begin(const std::vector<RomPart>& parts);
  // How far into part `part` (a ROM position) any digest wants pieces; 0 when
  // none wants any of it.
  uint64_t WantedEnd(size_t part) const;
  void Take(const RomPiece& piece);
};

}  // namespace vorn

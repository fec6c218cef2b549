/*
 * Passes each call on to whichever digests are present, so one reading of the ROM serves them all.
 */
#include "refdata/rom_digests.h"

#include <algorithm>

namespace vorn {

void RomDigests::Begin(const std::vector<RomPart>& parts) {
  if (checksum) checksum->Begin(parts);
  if (dump) dump->Begin(parts);
}

uint64_t RomDigests::WantedEnd(size_t part) const {
  // The furthest end wins, so a digest may get pieces past its own.
  uint64_t end = 0;
  if (checksum) end = std::max(end, checksum->WantedEnd(part));
  if (dump) end = std::max(end, dump->WantedEnd(part));
  return end;
}

void RomDigests::Take(const RomPiece& piece) {
  if (checksum) checksum->Take(piece);
  if (dump) dump->Take(piece);
  if (tap) tap(piece);
}

}  // namespace vorn

#include "refdata/rom_digests.h"

#include <algorithm>

namespace vorn {

void RomDigests::Begin(const std::vector<RomPart>& parts) {
  if (checksum) checksum->Begin(parts);
}

uint64_t RomDigests::WantedEnd(size_t part) const {
  uint64_t end = 0;
  if (checksum) end = std::max(end, checksum->WantedEnd(part));
  return end;
}

void RomDigests::Take(const RomPiece& piece) {
  if (checksum) checksum->Take(piece);
  if (tap) tap(piece);
}

}  // namespace vorn

#include "refdata/rom_piece.h"

#include <algorithm>
#include <cstring>

#include "refdata/crc32.h"

namespace vorn {

const unsigned char* CartridgeOrderBytes(const RomPiece& piece,
                                         std::vector<unsigned char>& scratch) {
  if (piece.form == PieceForm::kInOrder && piece.order_mask == 0) return piece.bytes;
  scratch.resize(piece.length);
  unsigned char* out = scratch.data();
  if (piece.form == PieceForm::kInOrder) {
    // The same rule: a byte whose place lies past the end lies where it is.
    std::memcpy(out, piece.bytes, piece.length);
    ExchangeBytes(out, piece.length, static_cast<ByteExchange>(piece.order_mask & 3u));
    return out;
  }
  for (size_t start = 0, b = 0; start < piece.length; start += kGenesisBlockSize, ++b) {
    const unsigned char* odd = piece.odd + b * piece.stride;
    const unsigned char* even = piece.even + b * piece.stride;
    const size_t length = std::min(piece.length - start, kGenesisBlockSize);
    if (length < kGenesisBlockSize) {
      const size_t in_odd = std::min(length, kGenesisHalfBlock);
      std::memcpy(out + start, odd, in_odd);
      std::memcpy(out + start + in_odd, even, length - in_odd);
      break;
    }
    for (size_t i = 0; i < kGenesisHalfBlock; ++i) {
      out[start + 2 * i] = even[i];
      out[start + 2 * i + 1] = odd[i];
    }
  }
  return out;
}

}  // namespace vorn

#include "refdata/rom_piece.h"

#include <algorithm>
#include <cstring>

namespace vorn {

const unsigned char* CartridgeOrderBytes(const RomPiece& piece,
                                         std::vector<unsigned char>& scratch) {
  if (piece.form == PieceForm::kInOrder && piece.order_mask == 0) return piece.bytes;
  scratch.resize(piece.length);
  unsigned char* out = scratch.data();
  if (piece.form == PieceForm::kInOrder) {
    for (size_t p = 0; p < piece.length; ++p) {
      const size_t from = p ^ piece.order_mask;
      out[p] = piece.bytes[from < piece.length ? from : p];
    }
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

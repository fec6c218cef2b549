/*
 * Puts a piece of ROM into plain order. A piece that already lies so is returned uncopied; the
 * others are rearranged in the caller's scratch buffer. The result thus lives only as long as the
 * buffer behind it.
 */
#include "refdata/rom_piece.h"

#include <algorithm>
#include <cstring>

#include "refdata/crc32.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn {

namespace {

// A Genesis block in ROM order from its halves: each even-addressed byte,
// then the odd one after it.
void InterleaveHalves(const unsigned char* even, const unsigned char* odd, unsigned char* rom) {
  size_t i = 0;
#if defined(__SSE2__)
  // 8192 divides by 16, so the byte loop below then has nothing left to do.
  for (; i < kGenesisHalfBlock; i += 16) {
    const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(even + i));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(odd + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rom + 2 * i), _mm_unpacklo_epi8(e, o));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rom + 2 * i + 16), _mm_unpackhi_epi8(e, o));
  }
#endif
  for (; i < kGenesisHalfBlock; ++i) {
    rom[2 * i] = even[i];
    rom[2 * i + 1] = odd[i];
  }
}

}  // namespace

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
  // The stride tells the layouts apart: block 2's odd half starts at 32768 with stride 16384, at
  // 16384 with stride 8192.
  for (size_t start = 0, b = 0; start < piece.length; start += kGenesisBlockSize, ++b) {
    const unsigned char* odd = piece.odd + b * piece.stride;
    const unsigned char* even = piece.even + b * piece.stride;
    const size_t length = std::min(piece.length - start, kGenesisBlockSize);
    // A last block of 10000 bytes gives 8192 from `odd`, then 1808 from `even`, one after the
    // other and not interleaved.
    if (length < kGenesisBlockSize) {
      const size_t in_odd = std::min(length, kGenesisHalfBlock);
      std::memcpy(out + start, odd, in_odd);
      std::memcpy(out + start + in_odd, even, length - in_odd);
      break;
    }
    InterleaveHalves(even, odd, out + start);
  }
  return out;
}

}  // namespace vorn

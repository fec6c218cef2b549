// Carry-less multiplication folding on 128-bit blocks (PCLMULQDQ on x86-64),
// for both CRCs: the loads, the fold step and the loop that folds the data
// into one block. What differs between the CRCs stays with their kernels
// (refdata/crc32_clmul.cpp, refdata/crc32_zip_clmul.cpp): the order of the
// bytes in a block (`order`), where the running register joins the first
// block, the constants, and how the folded block is finished.
//
// Compiled for those instructions through target attributes; call it only
// where the processor has them (HasHardwareCrc32()).
#pragma once

#include <cstddef>
#include <cstdint>

#include "refdata/crc32.h"
#include "refdata/crc32_fold.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORN_HAVE_CLMUL 1
#include <immintrin.h>
#endif

#if VORN_HAVE_CLMUL

#define VORN_CLMUL_TARGET __attribute__((target("pclmul,ssse3")))

namespace vorn {

// The byte orders of a block: the first byte highest (CRC-32/CKSUM), and the
// bytes as they lie (the ZIP CRC).
VORN_CLMUL_TARGET inline __m128i ByteReverse() {
  return _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
}
VORN_CLMUL_TARGET inline __m128i ByteInOrder() {
  return _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

// The shuffle that loads a block of data fed in the order `exchange` gives
// (refdata/crc32.h) into the byte order `base`: the fed byte that `base`
// puts at byte k lies at base[k] XOR exchange.
VORN_CLMUL_TARGET inline __m128i ExchangedOrder(__m128i base, ByteExchange exchange) {
  return _mm_xor_si128(base, _mm_set1_epi8(static_cast<char>(exchange)));
}

// The 16 bytes at `data`, shuffled by `order` (or as they lie, where the
// kernel needs no shuffle).
template <bool kShuffle>
VORN_CLMUL_TARGET inline __m128i LoadBlock(const unsigned char* data, __m128i order) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  return kShuffle ? _mm_shuffle_epi8(block, order) : block;
}

VORN_CLMUL_TARGET inline __m128i FoldMultipliers(FoldConstant constant) {
  return _mm_set_epi64x(static_cast<long long>(constant.high),
                        static_cast<long long>(constant.low));
}

// block carried forward by the multipliers' distance (crc32_fold.h).
VORN_CLMUL_TARGET inline __m128i Fold(__m128i block, __m128i multipliers) {
  return _mm_xor_si128(_mm_clmulepi64_si128(block, multipliers, 0x00),
                       _mm_clmulepi64_si128(block, multipliers, 0x11));
}

// Folds `x` over each whole block left at `data`, one at a time; `data` and
// `length` are left at the tail behind them.
template <bool kShuffle>
VORN_CLMUL_TARGET inline __m128i FoldRemainingBlocks(__m128i x, const unsigned char*& data,
                                                     size_t& length, __m128i order,
                                                     const FoldConstants& folds) {
  const __m128i by128 = FoldMultipliers(folds.by128);
  while (length >= 16) {
    x = _mm_xor_si128(Fold(x, by128), LoadBlock<kShuffle>(data, order));
    data += 16;
    length -= 16;
  }
  return x;
}

// The whole blocks at `data` (64 bytes at least) folded into one block, with
// `start` (the running register in its place) added to the first: four
// accumulators run side by side over 64-byte strides and are then folded into
// one. `data` and `length` are left at the tail behind the blocks. The blocks
// start at whole words of the data, so each takes its bytes from within
// itself, and the tail starts a word too.
template <bool kShuffle>
VORN_CLMUL_TARGET inline __m128i FoldToBlock(__m128i start, const unsigned char*& data,
                                             size_t& length, __m128i order,
                                             const FoldConstants& folds) {
  const __m128i by512 = FoldMultipliers(folds.by512);
  const __m128i by128 = FoldMultipliers(folds.by128);

  __m128i x0 = _mm_xor_si128(LoadBlock<kShuffle>(data, order), start);
  __m128i x1 = LoadBlock<kShuffle>(data + 16, order);
  __m128i x2 = LoadBlock<kShuffle>(data + 32, order);
  __m128i x3 = LoadBlock<kShuffle>(data + 48, order);
  data += 64;
  length -= 64;

  while (length >= 64) {
    x0 = _mm_xor_si128(Fold(x0, by512), LoadBlock<kShuffle>(data, order));
    x1 = _mm_xor_si128(Fold(x1, by512), LoadBlock<kShuffle>(data + 16, order));
    x2 = _mm_xor_si128(Fold(x2, by512), LoadBlock<kShuffle>(data + 32, order));
    x3 = _mm_xor_si128(Fold(x3, by512), LoadBlock<kShuffle>(data + 48, order));
    data += 64;
    length -= 64;
  }

  __m128i x = _mm_xor_si128(Fold(x0, by128), x1);
  x = _mm_xor_si128(Fold(x, by128), x2);
  x = _mm_xor_si128(Fold(x, by128), x3);
  return FoldRemainingBlocks<kShuffle>(x, data, length, order, folds);
}

}  // namespace vorn

#endif  // VORN_HAVE_CLMUL

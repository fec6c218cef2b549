// Carry-less multiplication folding on 512-bit vectors (VPCLMULQDQ with
// AVX-512 on x86-64), for both CRCs: the folding of crc32_fold_clmul.h, four
// blocks to a vector, each 128-bit lane holding one 16-byte block, one
// instruction multiplying all four lanes. What differs between the CRCs stays
// with their kernels (refdata/crc32_vpclmul.cpp, refdata/crc32_zip_vpclmul.cpp).
//
// Compiled for those instructions through target attributes; call it only
// where the processor (and its operating system) has them
// (HasHardware512Crc32()).
#pragma once

#include <cstddef>
#include <cstdint>

#include "refdata/crc32.h"
#include "refdata/crc32_fold.h"
#include "refdata/crc32_fold_clmul.h"

#if VORN_HAVE_CLMUL

#define VORN_CLMUL_512_TARGET __attribute__((target("avx512f,avx512bw,vpclmulqdq,pclmul,ssse3")))

namespace vorn {

// {low, high} in every lane. (Built with set rather than a broadcast, whose
// "undefined" source GCC 12 warns about.)
VORN_CLMUL_512_TARGET inline __m512i LaneConstants(uint64_t low, uint64_t high) {
  const auto l = static_cast<long long>(low);
  const auto h = static_cast<long long>(high);
  return _mm512_set_epi64(h, l, h, l, h, l, h, l);
}
VORN_CLMUL_512_TARGET inline __m512i LaneMultipliers(FoldConstant constant) {
  return LaneConstants(constant.low, constant.high);
}

// The byte orders of each lane, as ByteReverse() and ByteInOrder() have them
// for one block: bytes 15..0, and bytes 0..15.
VORN_CLMUL_512_TARGET inline __m512i LaneReverse() {
  return LaneConstants(0x08090A0B0C0D0E0Full, 0x0001020304050607ull);
}
VORN_CLMUL_512_TARGET inline __m512i LaneInOrder() {
  return LaneConstants(0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull);
}

// As ExchangedOrder() in every lane.
VORN_CLMUL_512_TARGET inline __m512i ExchangedLaneOrder(__m512i base, ByteExchange exchange) {
  return _mm512_xor_si512(base, _mm512_set1_epi8(static_cast<char>(exchange)));
}

// The 64 bytes at `data` as four blocks, lane 0 the first, each shuffled by
// `order` (or as they lie).
template <bool kShuffle>
VORN_CLMUL_512_TARGET inline __m512i LoadVector(const unsigned char* data, __m512i order) {
  const __m512i vector = _mm512_loadu_si512(data);
  return kShuffle ? _mm512_shuffle_epi8(vector, order) : vector;
}

// Each lane of x carried forward by the multipliers' distance, plus `next`.
VORN_CLMUL_512_TARGET inline __m512i FoldInto(__m512i x, __m512i multipliers, __m512i next) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, multipliers, 0x00),
                                   _mm512_clmulepi64_epi128(x, multipliers, 0x11), next,
                                   0x96);  // a ^ b ^ c
}

// Lane k of x. (The masked form: the plain one and the cast have the same
// "undefined" source in GCC 12.)
template <int k>
VORN_CLMUL_512_TARGET inline __m128i Lane(__m512i x) {
  return _mm512_maskz_extracti32x4_epi32(0xF, x, k);
}

// The whole blocks at `data` (256 bytes at least) folded into one block, with
// `start` (the running register in its place) added to the first: four
// vectors (sixteen blocks) run side by side over 256-byte strides, then fold
// into one vector, and its lanes into one block, which takes the remaining
// blocks one at a time. `data` and `length` are left at the tail behind the
// blocks. The blocks start at whole words of the data, so each takes its
// bytes from within itself, and the tail starts a word too.
template <bool kShuffle>
VORN_CLMUL_512_TARGET inline __m128i FoldVectorsToBlock(__m512i start, const unsigned char*& data,
                                                        size_t& length, __m512i order,
                                                        const FoldConstants& folds) {
  constexpr size_t kVector = 64;
  constexpr size_t kStride = 4 * kVector;
  const __m512i by2048 = LaneMultipliers(folds.by2048);
  const __m512i by512 = LaneMultipliers(folds.by512);

  __m512i x0 = _mm512_xor_si512(LoadVector<kShuffle>(data, order), start);
  __m512i x1 = LoadVector<kShuffle>(data + kVector, order);
  __m512i x2 = LoadVector<kShuffle>(data + 2 * kVector, order);
  __m512i x3 = LoadVector<kShuffle>(data + 3 * kVector, order);
  data += kStride;
  length -= kStride;

  while (length >= kStride) {
    x0 = FoldInto(x0, by2048, LoadVector<kShuffle>(data, order));
    x1 = FoldInto(x1, by2048, LoadVector<kShuffle>(data + kVector, order));
    x2 = FoldInto(x2, by2048, LoadVector<kShuffle>(data + 2 * kVector, order));
    x3 = FoldInto(x3, by2048, LoadVector<kShuffle>(data + 3 * kVector, order));
    data += kStride;
    length -= kStride;
  }

  __m512i x = FoldInto(x0, by512, x1);
  x = FoldInto(x, by512, x2);
  x = FoldInto(x, by512, x3);
  while (length >= kVector) {
    x = FoldInto(x, by512, LoadVector<kShuffle>(data, order));
    data += kVector;
    length -= kVector;
  }

  const __m128i by128 = FoldMultipliers(folds.by128);
  __m128i block = Lane<0>(x);
  block = _mm_xor_si128(Fold(block, by128), Lane<1>(x));
  block = _mm_xor_si128(Fold(block, by128), Lane<2>(x));
  block = _mm_xor_si128(Fold(block, by128), Lane<3>(x));
  return FoldRemainingBlocks<kShuffle>(block, data, length, Lane<0>(order), folds);
}

}  // namespace vorn

#endif  // VORN_HAVE_CLMUL

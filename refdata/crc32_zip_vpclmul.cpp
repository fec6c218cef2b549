// The ZIP CRC by carry-less multiplication folding on 512-bit vectors
// (VPCLMULQDQ with AVX-512 on x86-64). Only this file is compiled for those
// instructions, through target attributes; Crc32ZipUpdate calls it only where
// the processor has them.
//
// The folding of crc32_zip_clmul.cpp, four blocks to a vector, as
// crc32_vpclmul.cpp does it for CRC-32/CKSUM: four vectors run side by side
// over 256-byte strides, then fold into one vector, its lanes into one block,
// which goes on as the 128-bit kernel's does.
#include "platform/processor.h"
#include "refdata/crc32_fold.h"
#include "refdata/crc32_zip.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORN_HAVE_CLMUL_512 1
#include <immintrin.h>
#endif

namespace vorn {

#if VORN_HAVE_CLMUL_512

namespace {

constexpr uint64_t kFold2048Low = ZipFoldConstant(2048 + 63);
constexpr uint64_t kFold2048High = ZipFoldConstant(2048 - 1);
constexpr uint64_t kFold512Low = ZipFoldConstant(512 + 63);
constexpr uint64_t kFold512High = ZipFoldConstant(512 - 1);
constexpr uint64_t kFold128Low = ZipFoldConstant(128 + 63);
constexpr uint64_t kFold128High = ZipFoldConstant(128 - 1);

constexpr size_t kStride = 256;  // four vectors
constexpr size_t kVector = 64;

#define VORN_CLMUL_512_TARGET __attribute__((target("avx512f,avx512bw,vpclmulqdq,pclmul,ssse3")))

// {low, high} in every lane. (Built with set rather than a broadcast, whose
// "undefined" source GCC 12 warns about.)
VORN_CLMUL_512_TARGET inline __m512i LaneConstants(uint64_t low, uint64_t high) {
  const auto l = static_cast<long long>(low);
  const auto h = static_cast<long long>(high);
  return _mm512_set_epi64(h, l, h, l, h, l, h, l);
}

// The shuffle that loads four blocks fed in the order `exchange` gives: fed
// byte k of a lane lies at k XOR exchange.
VORN_CLMUL_512_TARGET inline __m512i LoadOrder(ByteExchange exchange) {
  return _mm512_xor_si512(LaneConstants(0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull),
                          _mm512_set1_epi8(static_cast<char>(exchange)));
}

template <bool kExchanged>
VORN_CLMUL_512_TARGET inline __m512i LoadVector(const unsigned char* data, __m512i order) {
  const __m512i vector = _mm512_loadu_si512(data);
  return kExchanged ? _mm512_shuffle_epi8(vector, order) : vector;
}

// Each lane of x carried forward by the constants' distance, plus `next`.
VORN_CLMUL_512_TARGET inline __m512i FoldInto(__m512i x, __m512i constants, __m512i next) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, constants, 0x00),
                                   _mm512_clmulepi64_epi128(x, constants, 0x11), next,
                                   0x96);  // a ^ b ^ c
}

// Lane k of x. (The masked form: the plain one and the cast have the same
// "undefined" source in GCC 12.)
template <int k>
VORN_CLMUL_512_TARGET inline __m128i Lane(__m512i x) {
  return _mm512_maskz_extracti32x4_epi32(0xF, x, k);
}

VORN_CLMUL_512_TARGET inline __m128i FoldBlockInto(__m128i x, __m128i constants, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, constants, 0x00),
                                     _mm_clmulepi64_si128(x, constants, 0x11)),
                       next);
}

// The blocks start at whole words of the data, so each takes its bytes from
// within itself, and the tail behind them starts a word too.
template <bool kExchanged>
VORN_CLMUL_512_TARGET uint32_t FoldVectors(uint32_t reg, const unsigned char* data, size_t length,
                                           ByteExchange exchange) {
  // The folding needs one whole stride; below it the 128-bit kernel serves.
  if (length < kStride) return Crc32ZipHardware(reg, data, length, exchange);

  const __m512i order = LoadOrder(exchange);
  const __m512i fold2048 = LaneConstants(kFold2048Low, kFold2048High);
  const __m512i fold512 = LaneConstants(kFold512Low, kFold512High);

  // The register so far stands over the first four bytes fed (lane 0's lowest
  // 32-bit element).
  __m512i x0 = _mm512_xor_si512(LoadVector<kExchanged>(data, order),
                                _mm512_maskz_set1_epi32(0x0001, static_cast<int>(reg)));
  __m512i x1 = LoadVector<kExchanged>(data + kVector, order);
  __m512i x2 = LoadVector<kExchanged>(data + 2 * kVector, order);
  __m512i x3 = LoadVector<kExchanged>(data + 3 * kVector, order);
  data += kStride;
  length -= kStride;

  while (length >= kStride) {
    x0 = FoldInto(x0, fold2048, LoadVector<kExchanged>(data, order));
    x1 = FoldInto(x1, fold2048, LoadVector<kExchanged>(data + kVector, order));
    x2 = FoldInto(x2, fold2048, LoadVector<kExchanged>(data + 2 * kVector, order));
    x3 = FoldInto(x3, fold2048, LoadVector<kExchanged>(data + 3 * kVector, order));
    data += kStride;
    length -= kStride;
  }

  __m512i x = FoldInto(x0, fold512, x1);
  x = FoldInto(x, fold512, x2);
  x = FoldInto(x, fold512, x3);
  while (length >= kVector) {
    x = FoldInto(x, fold512, LoadVector<kExchanged>(data, order));
    data += kVector;
    length -= kVector;
  }

  const __m128i fold128 =
      _mm_set_epi64x(static_cast<long long>(kFold128High), static_cast<long long>(kFold128Low));
  __m128i block = Lane<0>(x);
  block = FoldBlockInto(block, fold128, Lane<1>(x));
  block = FoldBlockInto(block, fold128, Lane<2>(x));
  block = FoldBlockInto(block, fold128, Lane<3>(x));
  const __m128i order128 = Lane<0>(order);
  while (length >= 16) {
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    if (kExchanged) next = _mm_shuffle_epi8(next, order128);
    block = FoldBlockInto(block, fold128, next);
    data += 16;
    length -= 16;
  }

  // The block now stands for all data so far, its bytes in the order fed;
  // their CRC from a zero register, continued over the tail, is the CRC of
  // the whole.
  alignas(16) unsigned char folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), block);
  return Crc32ZipPortable(Crc32ZipPortable(0, folded, 16), data, length, exchange);
}

}  // namespace

uint32_t Crc32ZipHardware512(uint32_t reg, const unsigned char* data, size_t length,
                             ByteExchange exchange) {
  return exchange == ByteExchange::kNone ? FoldVectors<false>(reg, data, length, exchange)
                                         : FoldVectors<true>(reg, data, length, exchange);
}

#else  // no 512-bit carry-less multiplication on this processor family

uint32_t Crc32ZipHardware512(uint32_t reg, const unsigned char* data, size_t length,
                             ByteExchange exchange) {
  return Crc32ZipPortable(reg, data, length, exchange);
}

#endif

}  // namespace vorn

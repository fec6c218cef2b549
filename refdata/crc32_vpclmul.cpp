// CRC-32/CKSUM by carry-less multiplication folding on 512-bit vectors
// (VPCLMULQDQ with AVX-512 on x86-64). Only this file is compiled for those
// instructions, through target attributes; Crc32Update calls it only where the
// processor has them.
//
// The folding of crc32_clmul.cpp, four blocks to a vector: each 128-bit lane
// holds one 16-byte block, first byte highest, and one instruction multiplies
// all four lanes. Four vectors (sixteen blocks) run side by side over 256-byte
// strides; at the end they are folded into one vector, its lanes into one
// block, and that block goes on as the 128-bit kernel's does. Exchanged
// orders are loaded as there, by the lane shuffle.
#include "refdata/crc32.h"

#include "platform/processor.h"
#include "refdata/crc32_fold.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORN_HAVE_CLMUL_512 1
#include <immintrin.h>
#endif

namespace vorn {

#if VORN_HAVE_CLMUL_512

namespace {

// Constants for folding a lane over 2048 bits (four vectors ahead), over 512
// bits (one vector ahead) and over 128 bits (one lane ahead).
constexpr uint64_t kFold2048Low = XPowerModP(2048);
constexpr uint64_t kFold2048High = XPowerModP(2048 + 64);
constexpr uint64_t kFold512Low = XPowerModP(512);
constexpr uint64_t kFold512High = XPowerModP(512 + 64);
constexpr uint64_t kFold128Low = XPowerModP(128);
constexpr uint64_t kFold128High = XPowerModP(128 + 64);

constexpr size_t kStride = 256;  // four vectors
constexpr size_t kVector = 64;

#define VORN_CLMUL_512_TARGET __attribute__((target("avx512f,avx512bw,vpclmulqdq,pclmul,ssse3")))

// {x^d mod P, x^(d+64) mod P} in every lane. (Built with set rather than a
// broadcast, whose "undefined" source GCC 12 warns about.)
VORN_CLMUL_512_TARGET inline __m512i LaneConstants(uint64_t low, uint64_t high) {
  const auto l = static_cast<long long>(low);
  const auto h = static_cast<long long>(high);
  return _mm512_set_epi64(h, l, h, l, h, l, h, l);
}

// The byte shuffle that reverses each lane: bytes 15..8 to the low half,
// 7..0 to the high half.
VORN_CLMUL_512_TARGET inline __m512i LaneReverse() {
  return LaneConstants(0x08090A0B0C0D0E0Full, 0x0001020304050607ull);
}

// The shuffle that loads four blocks of data fed in the order `exchange`
// gives: byte k of a lane (k = 15 the highest) is the fed byte 15 - k, which
// lies at (15 - k) XOR exchange, that is k XOR 15 XOR exchange.
VORN_CLMUL_512_TARGET inline __m512i LoadOrder(ByteExchange exchange) {
  return _mm512_xor_si512(LaneReverse(), _mm512_set1_epi8(static_cast<char>(exchange)));
}

// The 64 bytes at `data` as four blocks, lane 0 the first; `order` is
// LoadOrder's.
VORN_CLMUL_512_TARGET inline __m512i LoadVector(const unsigned char* data, __m512i order) {
  return _mm512_shuffle_epi8(_mm512_loadu_si512(data), order);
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

// Both kernels. The blocks start at whole words of the data, so each takes
// its bytes from within itself, and the tail behind them starts a word too.
VORN_CLMUL_512_TARGET uint32_t FoldVectors(uint32_t reg, const unsigned char* data, size_t length,
                                           ByteExchange exchange) {
  // The folding needs one whole stride; below it the 128-bit kernel's serves.
  if (length < kStride) return Crc32HardwareExchanged(reg, data, length, exchange);

  const __m512i order = LoadOrder(exchange);
  const __m512i fold2048 = LaneConstants(kFold2048Low, kFold2048High);
  const __m512i fold512 = LaneConstants(kFold512Low, kFold512High);

  // The register so far stands in front of the data: it joins the top 32 bits
  // of the first block (lane 0's highest 32-bit element).
  __m512i x0 = _mm512_xor_si512(LoadVector(data, order),
                                _mm512_maskz_set1_epi32(0x0008, static_cast<int>(reg)));
  __m512i x1 = LoadVector(data + kVector, order);
  __m512i x2 = LoadVector(data + 2 * kVector, order);
  __m512i x3 = LoadVector(data + 3 * kVector, order);
  data += kStride;
  length -= kStride;

  while (length >= kStride) {
    x0 = FoldInto(x0, fold2048, LoadVector(data, order));
    x1 = FoldInto(x1, fold2048, LoadVector(data + kVector, order));
    x2 = FoldInto(x2, fold2048, LoadVector(data + 2 * kVector, order));
    x3 = FoldInto(x3, fold2048, LoadVector(data + 3 * kVector, order));
    data += kStride;
    length -= kStride;
  }

  __m512i x = FoldInto(x0, fold512, x1);
  x = FoldInto(x, fold512, x2);
  x = FoldInto(x, fold512, x3);
  while (length >= kVector) {
    x = FoldInto(x, fold512, LoadVector(data, order));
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
    const __m128i next =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), order128);
    block = FoldBlockInto(block, fold128, next);
    data += 16;
    length -= 16;
  }

  // The block now stands for all data so far; its CRC from a zero register,
  // continued over the tail, is the CRC of the whole.
  alignas(16) unsigned char folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded),
                  _mm_shuffle_epi8(block, Lane<0>(LaneReverse())));
  return Crc32PortableExchanged(Crc32Portable(0, folded, 16), data, length, exchange);
}

}  // namespace

bool HasHardware512Crc32() { return Processor().clmul_512; }

uint32_t Crc32Hardware512(uint32_t reg, const unsigned char* data, size_t length) {
  return FoldVectors(reg, data, length, ByteExchange::kNone);
}

uint32_t Crc32Hardware512Exchanged(uint32_t reg, const unsigned char* data, size_t length,
                                   ByteExchange exchange) {
  return FoldVectors(reg, data, length, exchange);
}

#else  // no 512-bit carry-less multiplication on this processor family

bool HasHardware512Crc32() { return false; }

uint32_t Crc32Hardware512(uint32_t reg, const unsigned char* data, size_t length) {
  return Crc32Portable(reg, data, length);
}

uint32_t Crc32Hardware512Exchanged(uint32_t reg, const unsigned char* data, size_t length,
                                   ByteExchange exchange) {
  return Crc32PortableExchanged(reg, data, length, exchange);
}

#endif

}  // namespace vorn

// CRC-32/CKSUM by carry-less multiplication folding (PCLMULQDQ on x86-64).
//
// The data is taken 16 bytes at a time as a 128-bit polynomial, first byte
// highest, and folded forward by the constants of crc32_fold.h. Four
// accumulators run side by side over 64-byte strides; at the end they are
// folded into one, and its 16 bytes plus the tail go through the table kernel.
// The byte shuffle that puts the first byte highest also brings the bytes of
// an exchanged order (crc32.h) into place, so that order costs nothing; only
// a tail shorter than a block is exchanged in a copy.
#include "refdata/crc32.h"

#include "platform/processor.h"
#include "refdata/crc32_fold.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORN_HAVE_CLMUL 1
#include <immintrin.h>
#endif

namespace vorn {

#if VORN_HAVE_CLMUL

namespace {

// Constants for folding a block over 512 bits (four blocks) and over 128 bits.
constexpr uint64_t kFold512Low = XPowerModP(512);
constexpr uint64_t kFold512High = XPowerModP(512 + 64);
constexpr uint64_t kFold128Low = XPowerModP(128);
constexpr uint64_t kFold128High = XPowerModP(128 + 64);

#define VORN_CLMUL_TARGET __attribute__((target("pclmul,ssse3")))

VORN_CLMUL_TARGET inline __m128i ByteReverse() {
  return _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
}

// The shuffle that loads a block of data fed in the order `exchange` gives:
// byte k of the polynomial (k = 15 the highest) is the fed byte 15 - k, which
// lies at (15 - k) XOR exchange, that is k XOR 15 XOR exchange.
VORN_CLMUL_TARGET inline __m128i LoadOrder(ByteExchange exchange) {
  return _mm_xor_si128(ByteReverse(), _mm_set1_epi8(static_cast<char>(exchange)));
}

// The 16 bytes at `data` as a polynomial, the first byte fed's top bit at
// x^127; `order` is LoadOrder's.
VORN_CLMUL_TARGET inline __m128i LoadBlock(const unsigned char* data, __m128i order) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), order);
}

// block * x^d mod P (up to degree 95), where constants = {x^d mod P, x^(d+64) mod P}.
VORN_CLMUL_TARGET inline __m128i Fold(__m128i block, __m128i constants) {
  return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00),
                       _mm_clmulepi64_si128(block, constants, 0x11));
}

// Both kernels. The blocks start at whole words of the data, so each takes
// its bytes from within itself, and the tail behind them starts a word too.
VORN_CLMUL_TARGET uint32_t FoldBlocks(uint32_t reg, const unsigned char* data, size_t length,
                                      ByteExchange exchange) {
  if (length < 128) return Crc32PortableExchanged(reg, data, length, exchange);

  const __m128i order = LoadOrder(exchange);
  const __m128i fold512 =
      _mm_set_epi64x(static_cast<long long>(kFold512High), static_cast<long long>(kFold512Low));
  const __m128i fold128 =
      _mm_set_epi64x(static_cast<long long>(kFold128High), static_cast<long long>(kFold128Low));

  // The register so far stands in front of the data: it joins the first
  // block's top 32 bits.
  __m128i x0 = _mm_xor_si128(LoadBlock(data, order), _mm_set_epi32(static_cast<int>(reg), 0, 0, 0));
  __m128i x1 = LoadBlock(data + 16, order);
  __m128i x2 = LoadBlock(data + 32, order);
  __m128i x3 = LoadBlock(data + 48, order);
  data += 64;
  length -= 64;

  while (length >= 64) {
    x0 = _mm_xor_si128(Fold(x0, fold512), LoadBlock(data, order));
    x1 = _mm_xor_si128(Fold(x1, fold512), LoadBlock(data + 16, order));
    x2 = _mm_xor_si128(Fold(x2, fold512), LoadBlock(data + 32, order));
    x3 = _mm_xor_si128(Fold(x3, fold512), LoadBlock(data + 48, order));
    data += 64;
    length -= 64;
  }

  __m128i x = _mm_xor_si128(Fold(x0, fold128), x1);
  x = _mm_xor_si128(Fold(x, fold128), x2);
  x = _mm_xor_si128(Fold(x, fold128), x3);
  while (length >= 16) {
    x = _mm_xor_si128(Fold(x, fold128), LoadBlock(data, order));
    data += 16;
    length -= 16;
  }

  // x now stands for all data so far; its CRC from a zero register, continued
  // over the tail, is the CRC of the whole.
  alignas(16) unsigned char folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), _mm_shuffle_epi8(x, ByteReverse()));
  return Crc32PortableExchanged(Crc32Portable(0, folded, 16), data, length, exchange);
}

}  // namespace

bool HasHardwareCrc32() { return Processor().clmul; }

uint32_t Crc32Hardware(uint32_t reg, const unsigned char* data, size_t length) {
  return FoldBlocks(reg, data, length, ByteExchange::kNone);
}

uint32_t Crc32HardwareExchanged(uint32_t reg, const unsigned char* data, size_t length,
                                ByteExchange exchange) {
  return FoldBlocks(reg, data, length, exchange);
}

#else  // no carry-less multiplication on this processor family

bool HasHardwareCrc32() { return false; }

uint32_t Crc32Hardware(uint32_t reg, const unsigned char* data, size_t length) {
  return Crc32Portable(reg, data, length);
}

uint32_t Crc32HardwareExchanged(uint32_t reg, const unsigned char* data, size_t length,
                                ByteExchange exchange) {
  return Crc32PortableExchanged(reg, data, length, exchange);
}

#endif

}  // namespace vorn

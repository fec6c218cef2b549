// The ZIP CRC by carry-less multiplication folding (PCLMULQDQ on x86-64).
//
// The folding of crc32_clmul.cpp for data that runs least significant bit
// first: a 16-byte block is loaded as it lies (its first byte lowest), and
// carried forward by the constants of ZipFoldConstant (crc32_fold.h). Four
// accumulators run side by side over 64-byte strides; at the end they are
// folded into one, and its 16 bytes plus the tail go through the table
// kernel. An exchanged order (crc32.h) is loaded by a byte shuffle.
#include "platform/processor.h"
#include "refdata/crc32_fold.h"
#include "refdata/crc32_zip.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORN_HAVE_CLMUL 1
#include <immintrin.h>
#endif

namespace vorn {

#if VORN_HAVE_CLMUL

namespace {

// {low 64 bits, high 64 bits} of the constants that carry a block d bits on.
constexpr uint64_t kFold512Low = ZipFoldConstant(512 + 63);
constexpr uint64_t kFold512High = ZipFoldConstant(512 - 1);
constexpr uint64_t kFold128Low = ZipFoldConstant(128 + 63);
constexpr uint64_t kFold128High = ZipFoldConstant(128 - 1);

#define VORN_CLMUL_TARGET __attribute__((target("pclmul,ssse3")))

// The shuffle that loads a block fed in the order `exchange` gives: fed byte
// k lies at k XOR exchange.
VORN_CLMUL_TARGET inline __m128i LoadOrder(ByteExchange exchange) {
  return _mm_xor_si128(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                       _mm_set1_epi8(static_cast<char>(exchange)));
}

template <bool kExchanged>
VORN_CLMUL_TARGET inline __m128i LoadBlock(const unsigned char* data, __m128i order) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  return kExchanged ? _mm_shuffle_epi8(block, order) : block;
}

// block * x^d mod P (as a block again), constants = {low, high} for d.
VORN_CLMUL_TARGET inline __m128i Fold(__m128i block, __m128i constants) {
  return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00),
                       _mm_clmulepi64_si128(block, constants, 0x11));
}

// The blocks start at whole words of the data, so each takes its bytes from
// within itself, and the tail behind them starts a word too.
template <bool kExchanged>
VORN_CLMUL_TARGET uint32_t FoldBlocks(uint32_t reg, const unsigned char* data, size_t length,
                                      ByteExchange exchange) {
  if (length < 128) return Crc32ZipPortable(reg, data, length, exchange);

  const __m128i order = LoadOrder(exchange);
  const __m128i fold512 =
      _mm_set_epi64x(static_cast<long long>(kFold512High), static_cast<long long>(kFold512Low));
  const __m128i fold128 =
      _mm_set_epi64x(static_cast<long long>(kFold128High), static_cast<long long>(kFold128Low));

  // The register so far stands over the first four bytes fed.
  __m128i x0 =
      _mm_xor_si128(LoadBlock<kExchanged>(data, order), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x1 = LoadBlock<kExchanged>(data + 16, order);
  __m128i x2 = LoadBlock<kExchanged>(data + 32, order);
  __m128i x3 = LoadBlock<kExchanged>(data + 48, order);
  data += 64;
  length -= 64;

  while (length >= 64) {
    x0 = _mm_xor_si128(Fold(x0, fold512), LoadBlock<kExchanged>(data, order));
    x1 = _mm_xor_si128(Fold(x1, fold512), LoadBlock<kExchanged>(data + 16, order));
    x2 = _mm_xor_si128(Fold(x2, fold512), LoadBlock<kExchanged>(data + 32, order));
    x3 = _mm_xor_si128(Fold(x3, fold512), LoadBlock<kExchanged>(data + 48, order));
    data += 64;
    length -= 64;
  }

  __m128i x = _mm_xor_si128(Fold(x0, fold128), x1);
  x = _mm_xor_si128(Fold(x, fold128), x2);
  x = _mm_xor_si128(Fold(x, fold128), x3);
  while (length >= 16) {
    x = _mm_xor_si128(Fold(x, fold128), LoadBlock<kExchanged>(data, order));
    data += 16;
    length -= 16;
  }

  // x now stands for all data so far, its bytes in the order fed; their CRC
  // from a zero register, continued over the tail, is the CRC of the whole.
  alignas(16) unsigned char folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), x);
  return Crc32ZipPortable(Crc32ZipPortable(0, folded, 16), data, length, exchange);
}

}  // namespace

uint32_t Crc32ZipHardware(uint32_t reg, const unsigned char* data, size_t length,
                          ByteExchange exchange) {
  return exchange == ByteExchange::kNone ? FoldBlocks<false>(reg, data, length, exchange)
                                         : FoldBlocks<true>(reg, data, length, exchange);
}

#else  // no carry-less multiplication on this processor family

uint32_t Crc32ZipHardware(uint32_t reg, const unsigned char* data, size_t length,
                          ByteExchange exchange) {
  return Crc32ZipPortable(reg, data, length, exchange);
}

#endif

}  // namespace vorn

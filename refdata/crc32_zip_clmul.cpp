// The ZIP CRC by carry-less multiplication folding (PCLMULQDQ on x86-64).
//
// The folding of crc32_clmul.cpp for data that runs least significant bit
// first: a 16-byte block is loaded as it lies (its first byte lowest), and
// carried forward by the constants of ZipFoldConstant (crc32_fold.h), in the
// loop of crc32_fold_clmul.h: four accumulators run side by side over 64-byte
// strides; at the end they are folded into one, and its 16 bytes plus the
// tail go through the table kernel. An exchanged order (crc32.h) is loaded by
// a byte shuffle.
#include "refdata/crc32_fold_clmul.h"
#include "refdata/crc32_zip.h"

namespace vorn {

#if VORN_HAVE_CLMUL

namespace {

// Unexchanged data is loaded as it lies, without a shuffle.
template <bool kExchanged>
VORN_CLMUL_TARGET uint32_t FoldBlocks(uint32_t reg, const unsigned char* data, size_t length,
                                      ByteExchange exchange) {
  if (length < 128) return Crc32ZipPortable(reg, data, length, exchange);
  // The register so far stands over the first four bytes fed.
  const __m128i x = FoldToBlock<kExchanged>(_mm_cvtsi32_si128(static_cast<int>(reg)), data, length,
                                            ExchangedOrder(ByteInOrder(), exchange), kZipFolds);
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

// CRC-32/CKSUM by carry-less multiplication folding (PCLMULQDQ on x86-64).
//
// The data is taken 16 bytes at a time as a 128-bit polynomial, first byte
// highest, and folded forward by the constants of crc32_fold.h, as
// crc32_fold_clmul.h does it: four accumulators run side by side over 64-byte
// strides; at the end they are folded into one, and its 16 bytes plus the
// tail go through the table kernel.
// The byte shuffle that puts the first byte highest also brings the bytes of
// an exchanged order (crc32.h) into place, so that order costs nothing; only
// a tail shorter than a block is exchanged in a copy.
#include "refdata/crc32.h"

#include "platform/processor.h"
#include "refdata/crc32_fold_clmul.h"

namespace vorn {

#if VORN_HAVE_CLMUL

namespace {

// Both kernels.
VORN_CLMUL_TARGET uint32_t FoldBlocks(uint32_t reg, const unsigned char* data, size_t length,
                                      ByteExchange exchange) {
  if (length < 128) return Crc32PortableExchanged(reg, data, length, exchange);
  // The register so far stands in front of the data: it joins the first
  // block's top 32 bits.
  const __m128i x = FoldToBlock<true>(_mm_set_epi32(static_cast<int>(reg), 0, 0, 0), data, length,
                                      ExchangedOrder(ByteReverse(), exchange), kCrc32Folds);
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

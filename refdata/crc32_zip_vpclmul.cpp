// The ZIP CRC by carry-less multiplication folding on 512-bit vectors
// (VPCLMULQDQ with AVX-512 on x86-64). Only this file is compiled for those
// instructions, through target attributes; Crc32ZipUpdate calls it only where
// the processor has them.
//
// The folding of crc32_zip_clmul.cpp, four blocks to a vector, in the loop of
// crc32_fold_vpclmul.h that crc32_vpclmul.cpp uses for CRC-32/CKSUM: four
// vectors run side by side over 256-byte strides, then fold into one vector,
// its lanes into one block, which goes on as the 128-bit kernel's does.
#include "refdata/crc32_fold_vpclmul.h"
#include "refdata/crc32_zip.h"

namespace vorn {

#if VORN_HAVE_CLMUL

namespace {

// Unexchanged data is loaded as it lies, without a shuffle.
template <bool kExchanged>
VORN_CLMUL_512_TARGET uint32_t FoldVectors(uint32_t reg, const unsigned char* data, size_t length,
                                           ByteExchange exchange) {
  // The folding needs one whole stride; below it the 128-bit kernel serves.
  if (length < 256) return Crc32ZipHardware(reg, data, length, exchange);
  // The register so far stands over the first four bytes fed (lane 0's lowest
  // 32-bit element).
  const __m128i block = FoldVectorsToBlock<kExchanged>(
      _mm512_maskz_set1_epi32(0x0001, static_cast<int>(reg)), data, length,
      ExchangedLaneOrder(LaneInOrder(), exchange), kZipFolds);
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

// CRC-32/CKSUM by carry-less multiplication folding on 512-bit vectors
// (VPCLMULQDQ with AVX-512 on x86-64). Only this file is compiled for those
// instructions, through target attributes; Crc32Update calls it only where the
// processor has them.
//
// The folding of crc32_clmul.cpp, four blocks to a vector, as
// crc32_fold_vpclmul.h does it: each 128-bit lane holds one 16-byte block,
// first byte highest, and one instruction multiplies all four lanes. Four
// vectors (sixteen blocks) run side by side over 256-byte strides; at the end
// they are folded into one vector, its lanes into one block, and that block
// goes on as the 128-bit kernel's does. Exchanged orders are loaded as there,
// by the lane shuffle.
#include "refdata/crc32.h"

#include "platform/processor.h"
#include "refdata/crc32_fold_vpclmul.h"

namespace vorn {

#if VORN_HAVE_CLMUL

namespace {

// Both kernels.
VORN_CLMUL_512_TARGET uint32_t FoldVectors(uint32_t reg, const unsigned char* data, size_t length,
                                           ByteExchange exchange) {
  // The folding needs one whole stride; below it the 128-bit kernel's serves.
  if (length < 256) return Crc32HardwareExchanged(reg, data, length, exchange);
  // The register so far stands in front of the data: it joins the top 32 bits
  // of the first block (lane 0's highest 32-bit element).
  const __m128i block =
      FoldVectorsToBlock<true>(_mm512_maskz_set1_epi32(0x0008, static_cast<int>(reg)), data, length,
                               ExchangedLaneOrder(LaneReverse(), exchange), kCrc32Folds);
  // The block now stands for all data so far; its CRC from a zero register,
  // continued over the tail, is the CRC of the whole.
  alignas(16) unsigned char folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), _mm_shuffle_epi8(block, ByteReverse()));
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

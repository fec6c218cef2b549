// The tables take eight bytes a step (slicing by eight). The carry-less
// kernel folds four 16-byte blocks at a time over 64-byte strides, then one
// block at a time, then reduces 128 bits to 32 (Barrett); the constants are
// powers of x modulo the polynomial, bit-reflected: x^(4*128+32) and
// x^(4*128-32) for the stride, x^(128+32) and x^(128-32) for one block, x^64
// for the fold to 64 bits, and the polynomial and its Barrett quotient.
#include "platform/zip_crc.h"

#include <cstring>

#include "platform/processor.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORN_ZIP_CRC_CLMUL 1
#include <immintrin.h>
#endif

namespace vorn {
namespace {

struct SlicingTables {
  uint32_t entries[8][256];
  constexpr SlicingTables() : entries() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t crc = i;
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
      entries[0][i] = crc;
    }
    for (uint32_t i = 0; i < 256; ++i) {
      for (int t = 1; t < 8; ++t) {
        entries[t][i] = (entries[t - 1][i] >> 8) ^ entries[0][entries[t - 1][i] & 0xFF];
      }
    }
  }
};
constexpr SlicingTables kTables;

// The register (not inverted) over the bytes.
uint32_t UpdateByTable(uint32_t reg, const unsigned char* data, size_t size) {
  const auto& t = kTables.entries;
  while (size >= 8) {
    uint32_t low;
    uint32_t high;
    std::memcpy(&low, data, 4);
    std::memcpy(&high, data + 4, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    low = __builtin_bswap32(low);
    high = __builtin_bswap32(high);
#endif
    low ^= reg;
    reg = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^
          t[0][high >> 24];
    data += 8;
    size -= 8;
  }
  while (size-- > 0) reg = t[0][(reg ^ *data++) & 0xFF] ^ (reg >> 8);
  return reg;
}

#if VORN_ZIP_CRC_CLMUL

#define VORN_ZIP_CRC_TARGET __attribute__((target("pclmul,sse2")))

VORN_ZIP_CRC_TARGET inline __m128i Load(const unsigned char* data) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
}

// block * x^k in two halves: low half by `constants` low, high half by high.
VORN_ZIP_CRC_TARGET inline __m128i Fold(__m128i block, __m128i constants, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00),
                                     _mm_clmulepi64_si128(block, constants, 0x11)),
                       next);
}

// The register over `size` bytes. REQUIRES: size >= 64, a multiple of 16.
VORN_ZIP_CRC_TARGET uint32_t UpdateByClmul(uint32_t reg, const unsigned char* data, size_t size) {
  const __m128i stride = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i single = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  const __m128i to_32 = _mm_set_epi64x(0, 0x163cd6124);
  const __m128i barrett = _mm_set_epi64x(0x1f7011641, 0x1db710641);
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);

  __m128i x1 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x2 = Load(data + 16);
  __m128i x3 = Load(data + 32);
  __m128i x4 = Load(data + 48);
  data += 64;
  size -= 64;
  while (size >= 64) {
    x1 = Fold(x1, stride, Load(data));
    x2 = Fold(x2, stride, Load(data + 16));
    x3 = Fold(x3, stride, Load(data + 32));
    x4 = Fold(x4, stride, Load(data + 48));
    data += 64;
    size -= 64;
  }
  x1 = Fold(x1, single, x2);
  x1 = Fold(x1, single, x3);
  x1 = Fold(x1, single, x4);
  while (size >= 16) {
    x1 = Fold(x1, single, Load(data));
    data += 16;
    size -= 16;
  }
  // 128 bits to 64, then to 32 and the Barrett reduction.
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, single, 0x10), _mm_srli_si128(x1, 8));
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), to_32, 0x00),
                     _mm_srli_si128(x1, 4));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), barrett, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), barrett, 0x00);
  x1 = _mm_xor_si128(x1, t);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

#endif

}  // namespace

uint32_t ZipCrc32ByTable(uint32_t crc, const void* data, size_t size) {
  return ~UpdateByTable(~crc, static_cast<const unsigned char*>(data), size);
}

uint32_t ZipCrc32(uint32_t crc, const void* data, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  uint32_t reg = ~crc;
#if VORN_ZIP_CRC_CLMUL
  if (size >= 64 && Processor().clmul) {
    const size_t blocks = size & ~static_cast<size_t>(15);
    reg = UpdateByClmul(reg, bytes, blocks);
    bytes += blocks;
    size -= blocks;
  }
#endif
  return ~UpdateByTable(reg, bytes, size);
}

}  // namespace vorn

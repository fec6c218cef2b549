// The arithmetic behind the carry-less kernels of both CRCs (CRC-32/CKSUM of
// refdata/crc32.h and the ZIP CRC of refdata/crc32_zip.h, one polynomial P in
// two bit orders): polynomials over GF(2), bit i standing for x^i, reduced
// modulo P.
#pragma once

#include <cstdint>

namespace vorn {

// P without its x^32 term.
constexpr uint32_t kCrc32Polynomial = 0x04C11DB7u;

// reg times x, reduced: one shift step of the CRC register.
constexpr uint32_t Crc32TimesX(uint32_t reg) {
  return (reg & 0x80000000u) ? (reg << 1) ^ kCrc32Polynomial : reg << 1;
}

// x^n mod P.
constexpr uint64_t XPowerModP(int n) {
  uint32_t reg = 1;
  for (int i = 0; i < n; ++i) reg = Crc32TimesX(reg);
  return reg;
}

// `value` with its 32 bits in the opposite order.
constexpr uint32_t Reflect32(uint32_t value) {
  uint32_t reflected = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if ((value >> bit) & 1u) reflected |= 1u << (31 - bit);
  }
  return reflected;
}

// The two multipliers that carry a 128-bit block of data d bits further on:
// `low` for the block's low 64 bits, `high` for its high 64 bits. Folding is
// then two 64x32-bit carry-less products that fit in 128 bits again.
struct FoldConstant {
  uint64_t low;
  uint64_t high;
};

// CRC-32/CKSUM runs most significant bit first: a block loaded first byte
// highest is the polynomial high64 * x^64 + low64, which d more bits of data
// behind it multiply by x^d, that is
//   high64 * (x^(d+64) mod P)  +  low64 * (x^d mod P).
constexpr FoldConstant Crc32FoldConstant(int d) { return {XPowerModP(d), XPowerModP(d + 64)}; }

// The ZIP CRC runs least significant bit first: a block loaded as it lies
// holds the coefficient of x^(127 - k) in bit k, so its low 64 bits are the
// high half of the polynomial. The carry-less product of two such 64-bit
// halves comes out one bit short of the block's own alignment, so the
// multiplier is x^(d + 63) mod P for the low 64 bits of the block and
// x^(d - 1) mod P for the high ones, each reflected into the top 32 bits of a
// 64-bit operand.
constexpr uint64_t ZipFoldMultiplier(int n) {
  return static_cast<uint64_t>(Reflect32(static_cast<uint32_t>(XPowerModP(n)))) << 32;
}
constexpr FoldConstant ZipFoldConstant(int d) {
  return {ZipFoldMultiplier(d + 63), ZipFoldMultiplier(d - 1)};
}

// The distances the kernels fold over: one 16-byte block, one 64-byte vector
// (or four blocks), four vectors.
struct FoldConstants {
  FoldConstant by128;
  FoldConstant by512;
  FoldConstant by2048;
};

inline constexpr FoldConstants kCrc32Folds{Crc32FoldConstant(128), Crc32FoldConstant(512),
                                           Crc32FoldConstant(2048)};
inline constexpr FoldConstants kZipFolds{ZipFoldConstant(128), ZipFoldConstant(512),
                                         ZipFoldConstant(2048)};

}  // namespace vorn

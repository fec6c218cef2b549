// The arithmetic behind the CRC-32/CKSUM kernels: polynomials over GF(2),
// bit i standing for x^i, reduced modulo the CRC's polynomial P.
#pragma once

#include <cstdint>

namespace vorn {

// P without its x^32 term.
constexpr uint32_t kCrc32Polynomial = 0x04C11DB7u;

// reg times x, reduced: one shift step of the CRC register.
constexpr uint32_t Crc32TimesX(uint32_t reg) {
  return (reg & 0x80000000u) ? (reg << 1) ^ kCrc32Polynomial : reg << 1;
}

// x^n mod P: a fold constant of the carry-less kernels. A 128-bit block that
// has d more bits of data after it contributes block * x^d to the CRC, that is
//   high64 * (x^(d+64) mod P)  +  low64 * (x^d mod P),
// two 64x32-bit carry-less products that fit in 128 bits again.
constexpr uint64_t XPowerModP(int n) {
  uint32_t reg = 1;
  for (int i = 0; i < n; ++i) reg = Crc32TimesX(reg);
  return reg;
}

// The same constants for the ZIP CRC (refdata/crc32_zip.h), whose data and
// register run least significant bit first: a 128-bit block loaded as it lies
// holds the coefficient of x^(127 - k) in bit k, so its low 64 bits are the
// high half of the polynomial. The carry-less product of two such 64-bit
// halves comes out one bit short of the block's own alignment, so the
// constant that carries a block d bits further is x^(d - 1) mod P for the
// high 64 bits of the block and x^(d + 63) mod P for the low ones, each
// reflected into the top 32 bits of a 64-bit operand.
constexpr uint64_t ZipFoldConstant(int n) {
  const uint32_t power = static_cast<uint32_t>(XPowerModP(n));
  uint32_t reflected = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if ((power >> bit) & 1u) reflected |= 1u << (31 - bit);
  }
  return static_cast<uint64_t>(reflected) << 32;
}

}  // namespace vorn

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

}  // namespace vorn

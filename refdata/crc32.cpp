// (Placeholder kernels until the accelerated ones land.)
#include "refdata/crc32.h"

namespace vorn {

uint32_t Crc32Bytewise(uint32_t reg, const unsigned char* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    reg ^= static_cast<uint32_t>(data[i]) << 24;
    for (int k = 0; k < 8; ++k) reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x04C11DB7u : reg << 1;
  }
  return reg;
}
uint32_t Crc32Portable(uint32_t reg, const unsigned char* data, size_t length) {
  return Crc32Bytewise(reg, data, length);
}
bool HasHardwareCrc32() { return false; }
uint32_t Crc32Hardware(uint32_t reg, const unsigned char* data, size_t length) {
  return Crc32Bytewise(reg, data, length);
}
uint32_t Crc32Update(uint32_t reg, const unsigned char* data, size_t length) {
  return Crc32Bytewise(reg, data, length);
}
uint32_t Crc32Shift(uint32_t reg, uint64_t length) {
  unsigned char zero = 0;
  for (uint64_t i = 0; i < length; ++i) reg = Crc32Bytewise(reg, &zero, 1);
  return reg;
}

}  // namespace vorn

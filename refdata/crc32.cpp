// CRC-32/CKSUM table kernels, the register shift, and the choice of kernel.
#include "refdata/crc32.h"

#include "refdata/crc32_fold.h"

namespace vorn {
namespace {

// table[0][i] is the register after i has been shifted through eight steps
// (table[0][1] == 0x04C11DB7); table[s][i] is the register after the byte i
// followed by s zero bytes, so that eight bytes are taken with eight look-ups
// and no dependency between them.
struct SlicingTables {
  uint32_t table[8][256];
};

constexpr SlicingTables MakeSlicingTables() {
  SlicingTables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t reg = i << 24;
    for (int step = 0; step < 8; ++step) reg = Crc32TimesX(reg);
    tables.table[0][i] = reg;
  }
  for (int s = 1; s < 8; ++s) {
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t previous = tables.table[s - 1][i];
      tables.table[s][i] = (previous << 8) ^ tables.table[0][previous >> 24];
    }
  }
  return tables;
}

constexpr SlicingTables kTables = MakeSlicingTables();

// a times b modulo the polynomial (polynomials over GF(2), bit i = x^i).
constexpr uint32_t MultiplyModP(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (int bit = 31; bit >= 0; --bit) {
    product = Crc32TimesX(product);
    if ((b >> bit) & 1u) product ^= a;
  }
  return product;
}

// kZeroPowers[k] = x^(8 * 2^k) mod P: what 2^k zero bytes multiply a register by.
struct ZeroPowers {
  uint32_t power[64];
};

constexpr ZeroPowers MakeZeroPowers() {
  ZeroPowers powers{};
  powers.power[0] = 1u << 8;  // x^8, already below the polynomial's degree
  for (int k = 1; k < 64; ++k) {
    powers.power[k] = MultiplyModP(powers.power[k - 1], powers.power[k - 1]);
  }
  return powers;
}

constexpr ZeroPowers kZeroPowers = MakeZeroPowers();

static_assert(kTables.table[0][1] == kCrc32Polynomial);

}  // namespace

uint32_t Crc32Bytewise(uint32_t reg, const unsigned char* data, size_t length) {
  const uint32_t* table = kTables.table[0];
  for (size_t i = 0; i < length; ++i) {
    reg = (reg << 8) ^ table[(reg >> 24) ^ data[i]];
  }
  return reg;
}

uint32_t Crc32Portable(uint32_t reg, const unsigned char* data, size_t length) {
  const auto& t = kTables.table;
  while (length >= 8) {
    const uint32_t high =
        reg ^ ((static_cast<uint32_t>(data[0]) << 24) | (static_cast<uint32_t>(data[1]) << 16) |
               (static_cast<uint32_t>(data[2]) << 8) | data[3]);
    reg = t[7][high >> 24] ^ t[6][(high >> 16) & 0xFF] ^ t[5][(high >> 8) & 0xFF] ^
          t[4][high & 0xFF] ^ t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
    data += 8;
    length -= 8;
  }
  return Crc32Bytewise(reg, data, length);
}

uint32_t Crc32Update(uint32_t reg, const unsigned char* data, size_t length) {
  static const auto kernel = FastestCrc32Kernel(&Crc32Hardware512, &Crc32Hardware, &Crc32Portable);
  return kernel(reg, data, length);
}

uint32_t Crc32UpdateExchanged(uint32_t reg, const unsigned char* data, size_t length,
                              ByteExchange exchange) {
  static const auto kernel = FastestCrc32Kernel(&Crc32Hardware512Exchanged, &Crc32HardwareExchanged,
                                                &Crc32PortableExchanged);
  return kernel(reg, data, length, exchange);
}

uint32_t Crc32Shift(uint32_t reg, uint64_t length) {
  // A zero register stays zero (the usual case: a fresh running checksum).
  for (int k = 0; length != 0 && reg != 0; ++k, length >>= 1) {
    if (length & 1u) reg = MultiplyModP(reg, kZeroPowers.power[k]);
  }
  return reg;
}

}  // namespace vorn

// The ZIP CRC's table kernels and the choice of kernel.
#include "refdata/crc32_zip.h"

#include "platform/little_endian.h"
#include "refdata/crc32_fold.h"

namespace vorn {
namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320u;

// table[0][i] is the register after the byte i has been shifted through from
// a zero register; table[s][i] the register after the byte i followed by s
// zero bytes, so that eight bytes are taken with eight look-ups and no
// dependency between them.
struct SlicingTables {
  uint32_t table[8][256];
};

constexpr SlicingTables MakeSlicingTables() {
  SlicingTables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t reg = i;
    for (int step = 0; step < 8; ++step)
      reg = (reg & 1u) ? (reg >> 1) ^ kReflectedPolynomial : reg >> 1;
    tables.table[0][i] = reg;
  }
  for (int s = 1; s < 8; ++s) {
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t previous = tables.table[s - 1][i];
      tables.table[s][i] = (previous >> 8) ^ tables.table[0][previous & 0xFF];
    }
  }
  return tables;
}

constexpr SlicingTables kTables = MakeSlicingTables();

static_assert(kTables.table[0][128] == kReflectedPolynomial);

uint32_t SlicingBy8(uint32_t reg, const unsigned char* data, size_t length) {
  const auto& t = kTables.table;
  while (length >= 8) {
    const uint32_t low = reg ^ DecodeLe32(data);
    const uint32_t high = DecodeLe32(data + 4);
    reg = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^
          t[0][high >> 24];
    data += 8;
    length -= 8;
  }
  return Crc32ZipBytewise(reg, data, length);
}

}  // namespace

uint32_t Crc32ZipBytewise(uint32_t reg, const unsigned char* data, size_t length) {
  const uint32_t* table = kTables.table[0];
  for (size_t i = 0; i < length; ++i) reg = (reg >> 8) ^ table[(reg ^ data[i]) & 0xFF];
  return reg;
}

uint32_t Crc32ZipPortable(uint32_t reg, const unsigned char* data, size_t length,
                          ByteExchange exchange) {
  if (exchange == ByteExchange::kNone) return SlicingBy8(reg, data, length);
  return Crc32ExchangedInCopies(reg, data, length, exchange, &SlicingBy8);
}

uint32_t Crc32ZipShift(uint32_t reg, uint64_t length) {
  // The register of least significant bit first, reflected, is the register
  // of CRC-32/CKSUM over the same polynomial: zero bytes multiply both alike.
  return Reflect32(Crc32Shift(Reflect32(reg), length));
}

uint32_t Crc32ZipUpdate(uint32_t reg, const unsigned char* data, size_t length,
                        ByteExchange exchange) {
  static const auto kernel =
      FastestCrc32Kernel(&Crc32ZipHardware512, &Crc32ZipHardware, &Crc32ZipPortable);
  return kernel(reg, data, length, exchange);
}

}  // namespace vorn

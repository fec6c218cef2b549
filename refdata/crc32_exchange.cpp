// Bytes fed in an exchanged order: the exchange itself, and the portable
// kernels over it.
#include <cstring>
#include <utility>

#include "refdata/crc32.h"

namespace vorn {

void ExchangeBytes(unsigned char* data, size_t length, ByteExchange exchange) {
  if (exchange == ByteExchange::kNone) return;
  size_t i = 0;
  // Whole words; the same in either byte order of the processor.
  for (; i + 4 <= length; i += 4) {
    uint32_t word;
    std::memcpy(&word, data + i, 4);
    if (exchange != ByteExchange::kSwapHalves) {
      word = ((word & 0x00FF00FFu) << 8) | ((word >> 8) & 0x00FF00FFu);
    }
    if (exchange != ByteExchange::kSwapPairs) word = (word << 16) | (word >> 16);
    std::memcpy(data + i, &word, 4);
  }
  const size_t mask = static_cast<size_t>(exchange);
  for (; i < length; ++i) {
    const size_t partner = i ^ mask;
    if (partner > i && partner < length) std::swap(data[i], data[partner]);
  }
}

uint32_t Crc32ExchangedInCopies(uint32_t reg, const unsigned char* data, size_t length,
                                ByteExchange exchange,
                                uint32_t (*kernel)(uint32_t, const unsigned char*, size_t)) {
  // A whole number of words, so that each copy but the last holds whole words
  // and a partner past the end is one past the end of the data.
  unsigned char copy[512];
  while (length > 0) {
    const size_t n = length < sizeof copy ? length : sizeof copy;
    std::memcpy(copy, data, n);
    ExchangeBytes(copy, n, exchange);
    reg = kernel(reg, copy, n);
    data += n;
    length -= n;
  }
  return reg;
}

uint32_t Crc32PortableExchanged(uint32_t reg, const unsigned char* data, size_t length,
                                ByteExchange exchange) {
  if (exchange == ByteExchange::kNone) return Crc32Portable(reg, data, length);
  return Crc32ExchangedInCopies(reg, data, length, exchange, &Crc32Portable);
}

}  // namespace vorn

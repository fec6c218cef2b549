#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "refdata/crc32.h"

namespace vorn {
namespace {

using ExchangedKernel = uint32_t (*)(uint32_t, const unsigned char*, size_t, ByteExchange);

// Every exchanged kernel, and whether this processor can run it.
struct KernelCase {
  const char* name;
  ExchangedKernel kernel;
  bool (*available)();
};

bool Always() { return true; }

const KernelCase kKernels[] = {
    {"Portable", &Crc32PortableExchanged, &Always},
    {"Hardware", &Crc32HardwareExchanged, &HasHardwareCrc32},
    {"Hardware512", &Crc32Hardware512Exchanged, &HasHardware512Crc32},
    {"Update", &Crc32UpdateExchanged, &Always},
};

void PrintTo(const KernelCase& c, std::ostream* out) { *out << c.name; }

const ByteExchange kExchanges[] = {ByteExchange::kNone, ByteExchange::kSwapPairs,
                                   ByteExchange::kSwapHalves, ByteExchange::kReverseWords};

std::vector<unsigned char> RandomBytes(size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<unsigned char> bytes(length);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
  return bytes;
}

// The fed order, from its definition: the byte at position p is fed at
// p XOR the exchange, unless that lies past the end.
std::vector<unsigned char> Exchanged(const unsigned char* data, size_t length,
                                     ByteExchange exchange) {
  const size_t mask = static_cast<size_t>(exchange);
  std::vector<unsigned char> fed(length);
  for (size_t p = 0; p < length; ++p) fed[p] = data[(p ^ mask) < length ? p ^ mask : p];
  return fed;
}

TEST(ExchangeBytes, EqualsTheDefinitionOnEveryShortLength) {
  const std::vector<unsigned char> bytes = RandomBytes(40, 5);
  for (ByteExchange exchange : kExchanges) {
    for (size_t length = 0; length <= bytes.size(); ++length) {
      std::vector<unsigned char> data(bytes.begin(), bytes.begin() + static_cast<long>(length));
      ExchangeBytes(data.data(), length, exchange);
      EXPECT_EQ(data, Exchanged(bytes.data(), length, exchange))
          << static_cast<unsigned>(exchange) << " length " << length;
    }
  }
  // The orders themselves, on one big-endian word and the three bytes of a
  // word cut short.
  unsigned char word[] = {0x80, 0x37, 0x12, 0x40, 0xA1, 0xB2, 0xC3};
  ExchangeBytes(word, sizeof word, ByteExchange::kSwapPairs);
  EXPECT_EQ(std::vector<unsigned char>(word, word + sizeof word),
            (std::vector<unsigned char>{0x37, 0x80, 0x40, 0x12, 0xB2, 0xA1, 0xC3}));
  ExchangeBytes(word, sizeof word, ByteExchange::kSwapHalves);
  EXPECT_EQ(std::vector<unsigned char>(word, word + sizeof word),
            (std::vector<unsigned char>{0x40, 0x12, 0x37, 0x80, 0xC3, 0xA1, 0xB2}));
  ExchangeBytes(word, sizeof word, ByteExchange::kReverseWords);
  EXPECT_EQ(std::vector<unsigned char>(word, word + sizeof word),
            (std::vector<unsigned char>{0x80, 0x37, 0x12, 0x40, 0xC3, 0xB2, 0xA1}));
}

class Crc32ExchangedKernel : public testing::TestWithParam<KernelCase> {};

// Each kernel, in each order, equals exchanging the bytes and then the
// bytewise loop, on every length up to 4 KiB (every remainder of the wide
// kernel's 256-byte stride and of a word), at several alignments, and when it
// continues a register that is not zero.
TEST_P(Crc32ExchangedKernel, EqualsExchangeThenBytewise) {
  const KernelCase& c = GetParam();
  if (!c.available()) GTEST_SKIP() << "this processor cannot run the " << c.name << " kernel";
  constexpr size_t kMaxLength = 4096;
  constexpr size_t kOffsets[] = {0, 1, 2, 3, 7, 16, 33, 63};
  const std::vector<unsigned char> bytes = RandomBytes(kMaxLength + 64, 9);
  const uint32_t registers[] = {0u, 0x12345678u};
  for (ByteExchange exchange : kExchanges) {
    for (size_t offset : kOffsets) {
      const unsigned char* data = bytes.data() + offset;
      // The whole words of every length are those of the longest; only the
      // bytes behind them depend on the length.
      const std::vector<unsigned char> words = Exchanged(data, kMaxLength, exchange);
      for (uint32_t reg : registers) {
        uint32_t expected_words = reg;  // after the whole words of `length`
        for (size_t length = 0; length <= kMaxLength; ++length) {
          const size_t whole = length & ~size_t{3};
          const std::vector<unsigned char> rest = Exchanged(data + whole, length - whole, exchange);
          const uint32_t expected = Crc32Bytewise(expected_words, rest.data(), rest.size());
          ASSERT_EQ(c.kernel(reg, data, length, exchange), expected)
              << c.name << " exchange " << static_cast<unsigned>(exchange) << " offset " << offset
              << " length " << length << " reg " << reg;
          if (length % 4 == 3) expected_words = Crc32Bytewise(expected_words, &words[whole], 4);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, Crc32ExchangedKernel, testing::ValuesIn(kKernels),
                         [](const testing::TestParamInfo<KernelCase>& kernel) {
                           return std::string(kernel.param.name);
                         });

}  // namespace
}  // namespace vorn

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/crc32.h"
#include "refdata/crc32_kernel_check.h"

namespace vorn {
namespace {

using ExchangedKernel = uint32_t (*)(uint32_t, const unsigned char*, size_t, ByteExchange);

// Every exchanged kernel.
const KernelCase<ExchangedKernel> kKernels[] = {
    {"Portable", &Crc32PortableExchanged, &Always},
    {"Hardware", &Crc32HardwareExchanged, &HasHardwareCrc32},
    {"Hardware512", &Crc32Hardware512Exchanged, &HasHardware512Crc32},
    {"Update", &Crc32UpdateExchanged, &Always},
};

TEST(ExchangeBytes, EqualsTheDefinitionOnEveryShortLength) {
  const std::vector<unsigned char> bytes = RandomBytes(40, 5);
  for (ByteExchange exchange : kAllExchanges) {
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

class Crc32ExchangedKernel : public testing::TestWithParam<KernelCase<ExchangedKernel>> {};

// Each kernel, in each order, equals exchanging the bytes and then the
// bytewise loop, on every length up to 4 KiB (every remainder of the wide
// kernel's 256-byte stride and of a word), at several alignments, and when it
// continues a register that is not zero.
TEST_P(Crc32ExchangedKernel, EqualsExchangeThenBytewise) {
  const KernelCase<ExchangedKernel>& c = GetParam();
  if (!c.available()) GTEST_SKIP() << "this processor cannot run the " << c.name << " kernel";
  constexpr size_t kMaxLength = 4096;
  EXPECT_EQ(
      FirstMismatchInEveryOrder(c.kernel, &Crc32Bytewise, RandomBytes(kMaxLength + 64, 9),
                                SomeAlignments(), SomeAlignments(), {0u, 0x12345678u}, kMaxLength),
      "")
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(AllKernels, Crc32ExchangedKernel, testing::ValuesIn(kKernels),
                         [](const testing::TestParamInfo<KernelCase<ExchangedKernel>>& kernel) {
                           return std::string(kernel.param.name);
                         });

}  // namespace
}  // namespace vorn

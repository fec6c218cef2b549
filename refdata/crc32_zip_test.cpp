#include "refdata/crc32_zip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/crc32_kernel_check.h"

namespace vorn {
namespace {

using Kernel = uint32_t (*)(uint32_t, const unsigned char*, size_t, ByteExchange);

const KernelCase<Kernel> kKernels[] = {
    {"Portable", &Crc32ZipPortable, &Always},
    {"Hardware", &Crc32ZipHardware, &HasHardwareCrc32},
    {"Hardware512", &Crc32ZipHardware512, &HasHardware512Crc32},
    {"Update", &Crc32ZipUpdate, &Always},
};

// The reflected CRC one bit at a time, from its definition.
uint32_t BitByBit(uint32_t reg, const unsigned char* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    reg ^= data[i];
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 1u) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
  }
  return reg;
}

TEST(Crc32Zip, CheckValueAndTheReferenceKernel) {
  const auto* digits = reinterpret_cast<const unsigned char*>("123456789");
  EXPECT_EQ(~Crc32ZipBytewise(kCrc32ZipStart, digits, 9), 0xCBF43926u);
  EXPECT_EQ(~Crc32ZipBytewise(kCrc32ZipStart, digits, 0), 0u);
  const std::vector<unsigned char> bytes = RandomBytes(5000, 1);
  for (size_t length : {1u, 3u, 100u, 5000u}) {
    EXPECT_EQ(Crc32ZipBytewise(0x12345678u, bytes.data(), length),
              BitByBit(0x12345678u, bytes.data(), length));
  }
}

class Crc32ZipKernel : public testing::TestWithParam<KernelCase<Kernel>> {};

// Each kernel, in each order, equals exchanging the bytes and then the
// bytewise loop, on every length up to 4 KiB (every remainder of the wide
// kernel's 256-byte stride and of a word), the plain order at every alignment
// within a 64-byte vector, the others at several, and continuing a register
// that is not the start.
TEST_P(Crc32ZipKernel, EqualsExchangeThenBytewise) {
  const KernelCase<Kernel>& c = GetParam();
  if (!c.available()) GTEST_SKIP() << "this processor cannot run the " << c.name << " kernel";
  constexpr size_t kMaxLength = 4096;
  EXPECT_EQ(FirstMismatchInEveryOrder(c.kernel, &Crc32ZipBytewise, RandomBytes(kMaxLength + 64, 9),
                                      EveryVectorAlignment(), SomeAlignments(),
                                      {kCrc32ZipStart, 0x12345678u}, kMaxLength),
            "")
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(AllKernels, Crc32ZipKernel, testing::ValuesIn(kKernels),
                         [](const testing::TestParamInfo<KernelCase<Kernel>>& kernel) {
                           return std::string(kernel.param.name);
                         });

TEST(Crc32Zip, LongDataAndAnyCut) {
  // Past the wide kernel's folding many times: 1 MiB of zero bytes and then
  // the digits.
  std::vector<unsigned char> data(1 << 20);
  for (const char* c = "123456789"; *c != '\0'; ++c) data.push_back(static_cast<unsigned char>(*c));
  const uint32_t whole = Crc32ZipBytewise(kCrc32ZipStart, data.data(), data.size());
  for (size_t cut : {0u, 1u, 127u, 4096u, 1000003u}) {
    const uint32_t first = Crc32ZipUpdate(kCrc32ZipStart, data.data(), cut);
    EXPECT_EQ(Crc32ZipUpdate(first, data.data() + cut, data.size() - cut), whole) << cut;
  }
}

TEST(Crc32ZipShift, EqualsFeedingZeroBytesAndJoinsTwoStarts) {
  const std::vector<unsigned char> zeros(3000, 0);
  for (uint32_t reg : {0u, 1u, 0x80000000u, kCrc32ZipStart, 0xDEADBEEFu}) {
    for (size_t n : {0u, 1u, 3u, 255u, 3000u}) {
      EXPECT_EQ(Crc32ZipShift(reg, n), Crc32ZipBytewise(reg, zeros.data(), n)) << reg << " " << n;
    }
  }
  const std::vector<unsigned char> bytes = RandomBytes(70000, 3);
  const uint32_t a = 0x2468ACE0u;
  EXPECT_EQ(Crc32ZipUpdate(a, bytes.data(), bytes.size()),
            Crc32ZipUpdate(kCrc32ZipStart, bytes.data(), bytes.size()) ^
                Crc32ZipShift(a ^ kCrc32ZipStart, bytes.size()));
}

}  // namespace
}  // namespace vorn

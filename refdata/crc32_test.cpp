#include "refdata/crc32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/crc32_kernel_check.h"

namespace vorn {
namespace {

using Kernel = uint32_t (*)(uint32_t, const unsigned char*, size_t);

// The kernels measured against the bytewise reference.
const KernelCase<Kernel> kKernels[] = {
    {"Portable", &Crc32Portable, &Always},
    {"Hardware", &Crc32Hardware, &HasHardwareCrc32},
    {"Hardware512", &Crc32Hardware512, &HasHardware512Crc32},
    {"Update", &Crc32Update, &Always},
};

std::vector<Kernel> KernelsToCheck() {
  std::vector<Kernel> kernels = {&Crc32Bytewise};
  for (const KernelCase<Kernel>& c : kKernels) {
    if (c.available()) kernels.push_back(c.kernel);
  }
  return kernels;
}

TEST(Crc32, CheckValueAndEmptyData) {
  const auto* digits = reinterpret_cast<const unsigned char*>("123456789");
  for (Kernel kernel : KernelsToCheck()) {
    EXPECT_EQ(~kernel(0, digits, 9), 0x765E7680u);
    EXPECT_EQ(~kernel(0, digits, 0), 0xFFFFFFFFu);
  }
  // The hardware kernel's folding starts at 128 bytes: check a known long value
  // too (the CRC of 1 MiB of zero bytes followed by "123456789").
  std::vector<unsigned char> long_data(1 << 20);
  long_data.insert(long_data.end(), digits, digits + 9);
  const uint32_t reference = Crc32Bytewise(0, long_data.data(), long_data.size());
  for (Kernel kernel : KernelsToCheck()) {
    EXPECT_EQ(kernel(0, long_data.data(), long_data.size()), reference);
  }
}

class Crc32Kernel : public testing::TestWithParam<KernelCase<Kernel>> {};

// Each kernel agrees with the bytewise loop on every length up to 4 KiB (past
// the wide kernel's 256-byte stride many times over, and every remainder of
// it), at every alignment within a 64-byte vector, and when it continues a
// register that is not zero.
TEST_P(Crc32Kernel, AgreesWithBytewiseOnEveryLengthAndAlignment) {
  const KernelCase<Kernel>& c = GetParam();
  if (!c.available()) GTEST_SKIP() << "this processor cannot run the " << c.name << " kernel";
  constexpr size_t kMaxLength = 4096;
  EXPECT_EQ(
      FirstMismatch(c.kernel, &Crc32Bytewise, ByteExchange::kNone, RandomBytes(kMaxLength + 64, 7),
                    EveryVectorAlignment(), {0u, 0xFFFFFFFFu, 0x12345678u}, kMaxLength),
      "")
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(AllKernels, Crc32Kernel, testing::ValuesIn(kKernels),
                         [](const testing::TestParamInfo<KernelCase<Kernel>>& kernel) {
                           return std::string(kernel.param.name);
                         });

TEST(Crc32, SplittingTheDataAnywhereGivesTheSameRegister) {
  const std::vector<unsigned char> bytes = RandomBytes(3000, 11);
  const uint32_t whole = Crc32Bytewise(0, bytes.data(), bytes.size());
  for (size_t cut : {0u, 1u, 7u, 64u, 127u, 128u, 129u, 1500u, 2999u, 3000u}) {
    const uint32_t first = Crc32Update(0, bytes.data(), cut);
    EXPECT_EQ(Crc32Update(first, bytes.data() + cut, bytes.size() - cut), whole) << cut;
  }
}

TEST(Crc32Shift, EqualsFeedingZeroBytes) {
  std::vector<unsigned char> zeros(5000, 0);
  for (uint32_t reg : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 0xDEADBEEFu}) {
    for (size_t n : {0u, 1u, 2u, 3u, 8u, 255u, 256u, 1000u, 4999u, 5000u}) {
      EXPECT_EQ(Crc32Shift(reg, n), Crc32Bytewise(reg, zeros.data(), n)) << reg << " " << n;
    }
  }
}

TEST(Crc32Shift, DerivesASecondRegisterFromOnePass) {
  const std::vector<unsigned char> bytes = RandomBytes(100000, 3);
  const uint32_t own = Crc32Update(0, bytes.data(), bytes.size());
  for (uint32_t running : {0u, 0xFFFFFFFFu, 0x2468ACE0u}) {
    EXPECT_EQ(own ^ Crc32Shift(running, bytes.size()),
              Crc32Bytewise(running, bytes.data(), bytes.size()));
  }
}

TEST(Crc32Shift, ComposesOverLengthsBeyondFourGiB) {
  const uint64_t a = (uint64_t{1} << 33) + 12345;
  const uint64_t b = (uint64_t{1} << 40) + 99;
  const uint32_t reg = 0xCAFEF00Du;
  EXPECT_EQ(Crc32Shift(Crc32Shift(reg, a), b), Crc32Shift(reg, a + b));
  EXPECT_EQ(Crc32Shift(Crc32Shift(reg, 5000), a), Crc32Shift(reg, a + 5000));
}

}  // namespace
}  // namespace vorn

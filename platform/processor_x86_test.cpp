#include "platform/processor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace vorn {
namespace {

// The flags the Linux kernel reports for the first processor (it leaves out
// the vector extensions whose registers it does not save).
std::set<std::string> KernelCpuFlags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string word; words >> word;) flags.insert(word);
    return flags;
  }
  return {};
}

// The bits read from cpuid and xgetbv name the same features as the kernel's
// own list.
TEST(Processor, AgreesWithTheKernelsFlags) {
  const std::set<std::string> flags = KernelCpuFlags();
  if (flags.empty()) GTEST_SKIP() << "no processor flags in /proc/cpuinfo";
#if defined(__x86_64__)
  const auto has = [&](const char* flag) { return flags.count(flag) != 0; };
  EXPECT_EQ(Processor().clmul, has("pclmulqdq") && has("ssse3"));
  EXPECT_EQ(Processor().clmul_512, has("pclmulqdq") && has("ssse3") && has("avx512f") &&
                                       has("avx512bw") && has("vpclmulqdq"));
#else
  EXPECT_FALSE(Processor().clmul);
  EXPECT_FALSE(Processor().clmul_512);
#endif
}

}  // namespace
}  // namespace vorn

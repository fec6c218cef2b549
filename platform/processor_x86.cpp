// Processor features from cpuid and, for the registers the operating system
// saves, xgetbv.
#include "platform/processor.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define VORN_X86_64 1
#endif

namespace vorn {
namespace {

#if VORN_X86_64

bool Bit(unsigned value, int bit) { return ((value >> bit) & 1u) != 0; }

// The extended control register 0: which register sets the system saves.
// REQUIRES: cpuid reports OSXSAVE.
unsigned long long ReadXcr0() {
  unsigned eax = 0, edx = 0;
  __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
  return (static_cast<unsigned long long>(edx) << 32) | eax;
}

ProcessorFeatures Probe() {
  ProcessorFeatures features;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
  const bool pclmulqdq = Bit(ecx, 1);
  const bool ssse3 = Bit(ecx, 9);
  const bool osxsave = Bit(ecx, 27);
  features.clmul = pclmulqdq && ssse3;
  if (!osxsave) return features;

  // SSE, AVX, the opmask registers, the upper halves of zmm0-15 and zmm16-31.
  constexpr unsigned long long kAvx512State = 0x02 | 0x04 | 0x20 | 0x40 | 0x80;
  if ((ReadXcr0() & kAvx512State) != kAvx512State) return features;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return features;
  const bool avx512f = Bit(ebx, 16);
  const bool avx512bw = Bit(ebx, 30);
  const bool vpclmulqdq = Bit(ecx, 10);
  features.clmul_512 = features.clmul && avx512f && avx512bw && vpclmulqdq;
  return features;
}

#else

ProcessorFeatures Probe() { return {}; }

#endif

}  // namespace

const ProcessorFeatures& Processor() {
  static const ProcessorFeatures features = Probe();
  return features;
}

}  // namespace vorn

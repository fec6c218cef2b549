// What the processor offers the checksum kernels, tested once at first use.
// A vector unit counts only when the operating system also saves its
// registers on a task switch (xgetbv), or the first instruction would fault.
#pragma once

namespace vorn {

struct ProcessorFeatures {
  bool clmul = false;      // PCLMULQDQ with SSSE3: carry-less multiply on 128 bits
  bool clmul_512 = false;  // VPCLMULQDQ with AVX-512 F and BW, the 512-bit registers saved
};

// The features of the processor this program runs on (all false off x86-64).
const ProcessorFeatures& Processor();

}  // namespace vorn

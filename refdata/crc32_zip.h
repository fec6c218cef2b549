// CRC-32 as ZIP archives and the DAT files of dump collections have it: the
// polynomial 0x04C11DB7 taken least significant bit first (0xEDB88320
// reflected), initial register 0xFFFFFFFF, final complement. Check value (of
// "123456789"): 0xCBF43926.
//
// The Crc32Zip* functions carry a running register: start with
// kCrc32ZipStart, feed the bytes, and complement the result to finish. The
// kernels take the bytes in the order `exchange` gives (refdata/crc32.h), at
// no cost in the carry-less ones, which load them so; all give identical
// registers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "refdata/crc32.h"

namespace vorn {

inline constexpr uint32_t kCrc32ZipStart = 0xFFFFFFFFu;

// One table look-up per byte, in the order the bytes lie: the reference kernel.
uint32_t Crc32ZipBytewise(uint32_t reg, const unsigned char* data, size_t length);

// Portable kernel (slicing-by-8; an exchanged order in a copy, a few hundred
// bytes at a time).
uint32_t Crc32ZipPortable(uint32_t reg, const unsigned char* data, size_t length,
                          ByteExchange exchange = ByteExchange::kNone);

// Carry-less multiplication folding. REQUIRES: HasHardwareCrc32().
uint32_t Crc32ZipHardware(uint32_t reg, const unsigned char* data, size_t length,
                          ByteExchange exchange = ByteExchange::kNone);

// The same on 512-bit vectors. REQUIRES: HasHardware512Crc32().
uint32_t Crc32ZipHardware512(uint32_t reg, const unsigned char* data, size_t length,
                             ByteExchange exchange = ByteExchange::kNone);

// The fastest of them this processor has (chosen once, at first use).
uint32_t Crc32ZipUpdate(uint32_t reg, const unsigned char* data, size_t length,
                        ByteExchange exchange = ByteExchange::kNone);

// The register `reg` after `length` zero bytes. CRC is linear: the register
// after data D on top of A, XORed with the register after D on top of B, is
// Crc32ZipShift(A ^ B, |D|), so one pass over D serves two start registers.
uint32_t Crc32ZipShift(uint32_t reg, uint64_t length);

}  // namespace vorn

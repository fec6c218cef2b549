// The CRC-32 that ZIP archives keep for each member (the reflected
// polynomial 0xEDB88320, as zlib computes it), at memory speed: carry-less
// multiplication where the processor has it, eight bytes a step by tables
// where it has not.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn {

// Continues `crc` (0 to begin with) over `size` bytes at `data`.
uint32_t ZipCrc32(uint32_t crc, const void* data, size_t size);

// The same by tables alone, for the test of the fast kernel.
uint32_t ZipCrc32ByTable(uint32_t crc, const void* data, size_t size);

}  // namespace vorn

// Header fields by ROM address: the address the console reads a byte at.
// Where that byte lies in the file depends on how the image is stored (a
// copier header in front, Genesis blocks or halves, a Nintendo 64 byte
// order); the Game Boy, Genesis and Nintendo 64 decoders each say so in one
// mapping from ROM address to file offset, and read their header through it.
// The SNES decoder reads its header blocks itself (ReadSnesHeader).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

namespace vorn {

// The file offset of a ROM address.
using RomToFile = std::function<uint64_t(uint64_t rom_address)>;

// A stretch of ROM, in ROM order.
struct RomBytes {
  uint64_t first_address = 0;
  std::vector<unsigned char> bytes;

  // REQUIRES: `address` lies in the stretch.
  unsigned char At(uint64_t address) const { return bytes[address - first_address]; }
  char CharAt(uint64_t address) const { return static_cast<char>(At(address)); }
  // REQUIRES: the `length` bytes from `address` lie in the stretch.
  std::string_view Text(uint64_t address, size_t length) const {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + (address - first_address),
                            length);
  }
};

// The `count` ROM bytes from `first_address`, each read from the file offset
// that `file_offset` gives it. Bytes that lie past the end of the file read
// as 0. The file is read in as few stretches as the offsets allow (one for a
// plain or Nintendo 64 image, one per half for Genesis SMD and MGD), never a
// byte at a time.
RomBytes ReadRomBytes(std::FILE* image, uint64_t first_address, size_t count,
                      const RomToFile& file_offset);

}  // namespace vorn

// Inside platform/ only: the deflated members of a ZIP archive as its central
// directory lists them, so that a member read into memory is inflated here,
// straight from the archive file into its memory file, instead of through
// libarchive's reader (which still reads every header and decides whatever
// this does not take).
#pragma once

#include <cstdint>
#include <unordered_map>

namespace vorn {

struct ZipDeflated {
  uint64_t compressed = 0;  // bytes of its DEFLATE stream
  uint64_t size = 0;        // bytes it inflates to
  uint32_t crc = 0;         // the CRC-32 of those bytes
};

// By the position of its compressed data in the archive file.
using ZipDirectory = std::unordered_map<uint64_t, ZipDeflated>;

// The members of the ZIP archive open as `fd` (`file_size` bytes) stored
// with DEFLATE, not encrypted and without a data descriptor, each whose local
// header and data lie within the file; empty when the central directory
// cannot be read.
ZipDirectory ReadZipDirectory(int fd, uint64_t file_size);

// Inflates `member`, whose data lies at `position` of the archive open as
// `fd`, into the memory file open as `memory_fd`, which is sized for it. True
// only when it inflates to exactly its size and its CRC-32 is right.
bool InflateZipMember(int fd, uint64_t position, const ZipDeflated& member, int memory_fd);

}  // namespace vorn

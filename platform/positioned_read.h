// Reading a stretch of a file at a position: exactly the bytes asked for are
// read, without moving the stream's position or filling its buffer, so that
// copying many short stretches in any order reads each byte once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vorn {

// Reads up to `count` bytes of `file` from byte `offset` on into `dst`.
// Returns how many were read: fewer at the end of the file or on a read
// error. The stream's own buffer and position are not used.
size_t ReadAt(std::FILE* file, uint64_t offset, void* dst, size_t count);

// As above, from the open file `descriptor`.
size_t ReadAt(int descriptor, uint64_t offset, void* dst, size_t count);

}  // namespace vorn

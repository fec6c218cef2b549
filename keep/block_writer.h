// Large-block writing over std C file streams. Every mode writes one record or
// line at a time, but the stream is handed whole blocks, so no record costs a
// stream call or a system call of its own. (Database records are read through
// refdata/database_record.h, listings through refdata/listing_entry.h.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vorn {

struct BlockWriter {
  explicit BlockWriter(std::FILE* file, size_t block_size = size_t{256} << 10);
  ~BlockWriter() { Flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void Write(const void* bytes, size_t count) {
    if (count > buffer.size() - used) return WriteAcross(bytes, count);
    std::memcpy(buffer.data() + used, bytes, count);
    used += count;
  }

  // Write for bytes that do not fit in what is left of the buffer.
  void WriteAcross(const void* bytes, size_t count);

  // Room for the next `count` bytes, which the caller fills in at once.
  // REQUIRES: count is at most the block size.
  unsigned char* Claim(size_t count) {
    if (used + count > buffer.size()) Drain();
    unsigned char* room = buffer.data() + used;
    used += count;
    return room;
  }

  // Hands the buffered bytes to the stream.
  void Drain();

  // Hands the buffered bytes to the stream and flushes it. False when the
  // stream reported a write error, now or earlier.
  bool Flush();

  std::FILE* file;
  std::vector<unsigned char> buffer;
  size_t used = 0;
};

}  // namespace vorn

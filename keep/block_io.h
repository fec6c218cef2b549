// Large-block reading and writing over std C file streams. The conversion
// looks at its listing one byte at a time, and every mode writes one record or
// line at a time, but the stream is asked for whole blocks and handed whole
// blocks, so no byte and no record costs a stream call or a system call of its
// own. (Database records are read through refdata/database_record.h.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vorn {

struct BlockReader {
  explicit BlockReader(std::FILE* file, size_t block_size = size_t{1} << 20);

  // The next byte, or -1 at the end of the file (also after a read error).
  int Next() {
    if (at == end && !Refill()) return -1;
    return buffer[at++];
  }

  // Reads bytes up to and including `stop`. False when the file ends first
  // (everything up to the end has then been read).
  bool SkipPast(unsigned char stop);

  // Number of bytes handed out so far: the file offset of the next byte.
  uint64_t Position() const { return buffer_offset + at; }

  // True when the stream reported a read error (the data then ended early).
  bool Failed() const { return std::ferror(file) != 0; }

  bool Refill();

  std::FILE* file;
  std::vector<unsigned char> buffer;
  size_t at = 0;
  size_t end = 0;
  uint64_t buffer_offset = 0;  // file offset of buffer[0]
};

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

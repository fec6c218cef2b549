/*
 * Moves bytes between C streams and a block buffer. The reader refills once `at` reaches `end`;
 * the writer gathers bytes until the next ones no longer fit, and write errors show only in the
 * result of Flush.
 */
#include "keep/block_io.h"

#include <algorithm>
#include <cstring>

namespace vorn {

BlockReader::BlockReader(std::FILE* stream, size_t block_size) : file(stream), buffer(block_size) {}

bool BlockReader::Refill() {
  // Comes before `end` is overwritten, as it adds the old block's length.
  buffer_offset += end;
  at = 0;
  end = std::fread(buffer.data(), 1, buffer.size(), file);
  return end > 0;
}

bool BlockReader::SkipPast(unsigned char stop) {
  for (;;) {
    const unsigned char* from = buffer.data() + at;
    const void* found = std::memchr(from, stop, end - at);
    if (found != nullptr) {
      at = static_cast<size_t>(static_cast<const unsigned char*>(found) - buffer.data()) + 1;
      return true;
    }
    at = end;
    if (!Refill()) return false;
  }
}

BlockWriter::BlockWriter(std::FILE* stream, size_t block_size) : file(stream), buffer(block_size) {}

void BlockWriter::WriteAcross(const void* bytes, size_t count) {
  const auto* from = static_cast<const unsigned char*>(bytes);
  if (count >= buffer.size()) {
    // Bytes buffered earlier must reach the stream before the large piece that bypasses the
    // buffer, or the output order would change.
    Drain();
    std::fwrite(from, 1, count, file);
    return;
  }
  if (used + count > buffer.size()) Drain();
  std::memcpy(buffer.data() + used, from, count);
  used += count;
}

void BlockWriter::Drain() {
  if (used > 0) std::fwrite(buffer.data(), 1, used, file);
  used = 0;
}

bool BlockWriter::Flush() {
  Drain();
  return std::fflush(file) == 0 && std::ferror(file) == 0;
}

}  // namespace vorn

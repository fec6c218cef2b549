/*
 * Gathers small writes in one buffer and passes them to the stream in blocks, keeping their order.
 */
#include "keep/block_writer.h"

#include <algorithm>
#include <cstring>

namespace vorn {

BlockWriter::BlockWriter(std::FILE* stream, size_t block_size) : file(stream), buffer(block_size) {}

void BlockWriter::WriteAcross(const void* bytes, size_t count) {
  const auto* from = static_cast<const unsigned char*>(bytes);
  if (count >= buffer.size()) {
    // The buffered bytes were written earlier, so they must reach the stream first.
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
  // The stream's error flag stays set, so a failed fwrite in an earlier Drain shows here.
  return std::fflush(file) == 0 && std::ferror(file) == 0;
}

}  // namespace vorn

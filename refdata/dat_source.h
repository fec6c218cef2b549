// The bytes of one DAT, handed to its reader piece by piece: from memory (an
// archive member, a test) or from an open file, which is then read a block
// at a time so that a large DAT is never held whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace vorn {

class DatSource {
 public:
  // All of the DAT's bytes, which must outlive the source.
  explicit DatSource(std::string_view bytes) : pending_(bytes), size_(bytes.size()) {}
  // `head`, the bytes already read from `stream`, then the rest of `stream`;
  // `size` bytes in all, as far as is known (0 when not).
  DatSource(std::string_view head, std::FILE* stream, uint64_t size)
      : pending_(head), stream_(stream), size_(size) {}

  // The next piece of the bytes (valid until the next call); empty at their
  // end, or when a read failed.
  std::string_view Next();
  // True when reading the file failed (rather than ended).
  bool failed() const { return failed_; }
  // How many bytes the DAT has, as far as is known beforehand (0 when not):
  // what the readers make room by.
  uint64_t size() const { return size_; }

 private:
  std::string_view pending_;
  std::FILE* stream_ = nullptr;
  std::vector<char> buffer_;
  uint64_t size_ = 0;
  bool failed_ = false;
};

}  // namespace vorn

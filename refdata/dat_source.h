// The bytes of one DAT, handed to its reader piece by piece: from memory (an
// archive member, a test) or from an open file, which is then read a block
// at a time so that a large DAT is never held whole.
#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

namespace vorn {

class DatSource {
 public:
  // All of the DAT's bytes, which must outlive the source.
  explicit DatSource(std::string_view bytes) : pending_(bytes) {}
  // `head`, the bytes already read from `stream`, then the rest of `stream`.
  DatSource(std::string_view head, std::FILE* stream) : pending_(head), stream_(stream) {}

  // The next piece of the bytes (valid until the next call); empty at their
  // end, or when a read failed.
  std::string_view Next();
  // True when reading the file failed (rather than ended).
  bool failed() const { return failed_; }

 private:
  std::string_view pending_;
  std::FILE* stream_ = nullptr;
  std::vector<char> buffer_;
  bool failed_ = false;
};

}  // namespace vorn

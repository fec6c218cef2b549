// A read-only mapping of a whole file, for copying many short stretches of it
// in any order without a system call or a buffer refill for each: the bytes
// of a stretch are read where they lie.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace vorn {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps `file`, a regular file open for reading, over the length it has now.
  // False when it cannot be mapped; an empty file maps as no bytes.
  // The file must not shrink while it is mapped: a byte read past its new
  // end ends the process with SIGBUS.
  bool Map(std::FILE* file);

  std::string_view bytes() const { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace vorn

/*
 * Maps a regular file privately and read-only at the size fstat reports, and unmaps it on
 * destruction; a failed attempt leaves the object empty.
 */
#include "platform/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdint>
#include <limits>

namespace vorn {

MappedFile::~MappedFile() {
  if (size_ > 0) munmap(const_cast<char*>(data_), size_);
}

bool MappedFile::Map(std::FILE* file) {
  if (data_ != nullptr) return false;
  const int fd = fileno(file);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
    return false;
  }
  if (static_cast<uint64_t>(status.st_size) > std::numeric_limits<size_t>::max()) return false;
  // mmap refuses a length of zero, so an empty file succeeds with no mapping and the destructor
  // has nothing to release.
  if (status.st_size == 0) return true;
  void* data = mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) return false;
  data_ = static_cast<const char*>(data);
  size_ = static_cast<size_t>(status.st_size);
  return true;
}

}  // namespace vorn

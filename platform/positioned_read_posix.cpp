/*
 * Repeats pread, which may return less than asked, until the count is met or nothing more comes.
 */
#include "platform/positioned_read.h"

#include <unistd.h>

#include <cerrno>
#include <limits>

namespace vorn {

size_t ReadAt(std::FILE* file, uint64_t offset, void* dst, size_t count) {
  return ReadAt(fileno(file), offset, dst, count);
}

size_t ReadAt(int fd, uint64_t offset, void* dst, size_t count) {
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < count) {
    // A position past off_t's maximum would not survive the cast below, so reading ends with what
    // it has.
    if (offset + done > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) break;
    const ssize_t got =
        pread(fd, static_cast<char*>(dst) + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace vorn

#include "platform/long_path_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

namespace vorn {
namespace {

#ifdef O_PATH
// Only for walking on: like the system's own lookup, it needs the right to
// search a folder, not to read it.
constexpr int kStepFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kStepFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The longest stretch the system takes in one lookup (the limit counts the
// terminating zero byte).
constexpr size_t kStretchLimit = PATH_MAX - 1;

// Follows `path` (too long for one lookup) stretch by stretch and opens its
// last stretch with `flags`.
int OpenInStretches(const std::string& path, int flags) {
  int folder = AT_FDCWD;
  size_t start = 0;
  for (;;) {
    if (path.size() - start <= kStretchLimit) {
      const int fd = ::openat(folder, path.c_str() + start, flags, 0666);
      const int saved = errno;
      if (folder != AT_FDCWD) ::close(folder);
      errno = saved;
      return fd;
    }
    // The stretch ends at the last "/" that keeps it within the limit.
    const size_t slash = path.rfind('/', start + kStretchLimit - 1);
    if (slash == std::string::npos || slash < start) {
      if (folder != AT_FDCWD) ::close(folder);
      errno = ENAMETOOLONG;  // one name longer than the limit
      return -1;
    }
    // "/" alone opens the root; a stretch never loses its own slash.
    const std::string stretch = path.substr(start, slash == start ? 1 : slash - start);
    const int next = ::openat(folder, stretch.c_str(), kStepFlags);
    const int saved = errno;
    if (folder != AT_FDCWD) ::close(folder);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    folder = next;
    // What follows is relative to the folder: never let it start with "/".
    start = slash;
    while (start < path.size() && path[start] == '/') ++start;
    if (start == path.size()) {
      // The path ends in "/": it names the folder reached.
      const int fd = ::openat(folder, ".", flags, 0666);
      const int saved_end = errno;
      ::close(folder);
      errno = saved_end;
      return fd;
    }
  }
}

}  // namespace

int OpenPath(const std::string& path, int flags) {
  flags |= O_CLOEXEC;
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  return OpenInStretches(path, flags);
}

bool StatPath(const std::string& path, struct stat& status) {
  if (::stat(path.c_str(), &status) == 0) return true;
  if (errno != ENAMETOOLONG) return false;
#ifdef O_PATH
  const int fd = OpenInStretches(path, O_PATH | O_CLOEXEC);
#else
  const int fd = OpenInStretches(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
  if (fd < 0) return false;
  const bool found = ::fstat(fd, &status) == 0;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return found;
}

}  // namespace vorn

#include "platform/descriptor_limit.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include <limits>

namespace vorn {

size_t DescriptorsAllowed() {
  struct rlimit limit;
  // A failed query counts as unlimited too; the last test keeps the cast from truncating.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > std::numeric_limits<size_t>::max()) {
    return std::numeric_limits<size_t>::max();
  }
  return static_cast<size_t>(limit.rlim_cur);
}

void ReserveDescriptors(size_t descriptors) {
  const size_t highest = std::min(descriptors, DescriptorsAllowed());
  constexpr size_t kAlwaysThere = 64;  // the table every process starts with
  if (highest <= kAlwaysThere || highest > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return;
  }
  // A copy of standard input at the highest place grows the table that far.
  const int copy = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, static_cast<int>(highest - 1));
  if (copy >= 0) ::close(copy);
}

}  // namespace vorn

/*
 * Asks the system for the soft limit on each call, keeping no copy.
 */
#include "platform/descriptor_limit.h"

#include <sys/resource.h>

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

}  // namespace vorn

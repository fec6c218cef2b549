#include <unistd.h>

#include <cerrno>

#include "platform/owned_file.h"

namespace vorn {

void OwnedDescriptor::Reset() {
  if (descriptor_ < 0) return;
  // A failure that the caller is about to report must keep its errno.
  const int saved = errno;
  ::close(std::exchange(descriptor_, -1));
  errno = saved;
}

bool OwnedDescriptor::Close() {
  if (descriptor_ < 0) return true;
  return ::close(std::exchange(descriptor_, -1)) == 0;
}

}  // namespace vorn

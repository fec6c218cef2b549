/*
 * Puts /dev/null on closed standard descriptors at the start of a program and, at its end, turns
 * lost standard output into exit status 1.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vorn {

void GuardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open returns the lowest free descriptor, which is `fd` itself.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) ::close(opened);
  }
}

// ferror still reports a write that failed before this call, when the flush itself has nothing
// left to write.
bool FinishStandardOutput() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

int EndWithStandardOutput(int status) {
  if (FinishStandardOutput()) return status;
  std::fputs("Could not write standard output\n", stderr);
  return 1;
}

}  // namespace vorn

/*
 * Asks the system about standard error's terminal and writes to it directly, past the buffers of
 * stdio.
 */
#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vorn {

bool StatusLineFits(bool standard_output_idle) {
  if (isatty(STDERR_FILENO) == 0) return false;
  if (standard_output_idle || isatty(STDOUT_FILENO) == 0) return true;
  // Two terminals are the same when they are the same device.
  struct stat out {};
  struct stat err {};
  // When either device cannot be determined, the line stays off.
  if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return false;
  return out.st_rdev != err.st_rdev;
}

int StatusLineWidth() {
  winsize size{};
  // A terminal may report 0 columns when its size was never set.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void WriteStandardError(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDERR_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // The bytes still left are dropped.
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace vorn

// The key press of the help screens, read raw from the terminal (platform.h).
// The terminal's settings come back on every way out: after the key, when a
// stop signal ends the wait, and when a signal ends the process at once.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "platform/termination_posix.h"

namespace vorn {

void WaitForKey() {
  if (isatty(STDIN_FILENO) == 0) return;
  std::fflush(stdout);
  if (StopRequested()) return;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  SignalCleanup restore = RestoreTerminalOnSignal(STDIN_FILENO, saved);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    // poll, unlike read, is never restarted after a handler: a stop signal
    // ends the wait.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    for (;;) {
      int ready = poll(&input, 1, -1);
      if (ready > 0) {
        char key = 0;
        [[maybe_unused]] ssize_t got = read(STDIN_FILENO, &key, 1);
        break;
      }
      if (ready < 0 && errno == EINTR && !StopRequested()) continue;
      break;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
}

}  // namespace vorn

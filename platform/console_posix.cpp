// The key press of the help screens, read raw from the terminal (platform.h).
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "platform/platform.h"

namespace vorn {

void WaitForKey() {
  if (isatty(STDIN_FILENO) == 0) return;
  std::fflush(stdout);
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  char key = 0;
  [[maybe_unused]] ssize_t got = read(STDIN_FILENO, &key, 1);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace vorn

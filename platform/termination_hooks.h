// What the signal handler undoes besides the run folder: the platform's own
// child processes and terminal settings register here (platform use only).
#pragma once

#include <sys/types.h>
#include <termios.h>

namespace vorn {

// The process group of the running child (its leader's id), 0 when none. A
// stop request sends it SIGTERM; the caller still waits for the child.
void SetChildProcessGroup(pid_t group);

// Settings to put back on `fd` when a signal ends the process at once; null:
// nothing to restore.
void SetTerminalToRestore(int fd, const termios* settings);

}  // namespace vorn

// The handlers of SIGINT, SIGTERM, SIGHUP and SIGPIPE (stop_signal.h), and the
// removal of the run folder when a signal ends the process at once. A handler
// may interrupt anything (an allocation, a write of the listing), so it uses
// only calls that are safe in a signal handler: no allocation, no stdio, no
// locks; the folder's path is held in a fixed buffer set up before.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "platform/termination_hooks.h"
#include "platform/tree_walk_posix.h"

namespace vorn {
namespace {

// The handler removes only a path that the system takes in one lookup
// (shorter than PATH_MAX, 4096 bytes on Linux); a longer one, and one that
// does not fit here, is left to the normal end of the run.
constexpr size_t kPathRoom = 8192;
char removal_path[kPathRoom];
volatile sig_atomic_t removal_armed = 0;
volatile sig_atomic_t handlers_installed = 0;
// Set by StopOnSignals: the first signal only asks the run to stop.
volatile sig_atomic_t stop_mode = 0;
volatile sig_atomic_t stop_signal = 0;
volatile pid_t child_group = 0;
volatile sig_atomic_t terminal_armed = 0;
int terminal_fd = -1;
termios terminal_settings;

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void StopChild() {
  pid_t group = child_group;
  if (group > 0) kill(-group, SIGTERM);
}

[[noreturn]] void EndBy(int signal_number) {
  // End as the signal would have ended the process without the handler.
  struct sigaction default_action;
  std::memset(&default_action, 0, sizeof default_action);
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // not reached: the signal ends the process
}

void OnTermination(int signal_number) {
  int saved_errno = errno;
  StopChild();
  if (stop_mode && stop_signal == 0) {
    stop_signal = signal_number;
    errno = saved_errno;
    return;
  }
  if (terminal_armed) {
    terminal_armed = 0;
    tcsetattr(terminal_fd, TCSANOW, &terminal_settings);
  }
  if (removal_armed) {
    removal_armed = 0;
    RemoveTreeAt(AT_FDCWD, removal_path);
  }
  EndBy(signal_number);
}

void InstallHandlers() {
  if (handlers_installed) return;
  handlers_installed = 1;
  for (int signal_number : kHandledSignals) {
    struct sigaction previous;
    if (sigaction(signal_number, nullptr, &previous) != 0) continue;
    // A signal the program was started with ignored (a background job's
    // SIGINT) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    // The other signals wait while one runs.
    for (int other : kHandledSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

void RemoveTreeOnTermination(const std::string& path) {
  removal_armed = 0;
  if (path.empty() || path.size() >= kPathRoom) return;
  std::memcpy(removal_path, path.c_str(), path.size() + 1);
  InstallHandlers();
  removal_armed = 1;
}

void StopOnSignals() {
  stop_mode = 1;
  InstallHandlers();
}

int StopSignal() { return stop_signal; }

void EndByStopSignal() { EndBy(stop_signal != 0 ? static_cast<int>(stop_signal) : SIGTERM); }

void SetChildProcessGroup(pid_t group) { child_group = group; }

void SetTerminalToRestore(int fd, const termios* settings) {
  terminal_armed = 0;
  if (settings == nullptr) return;
  terminal_fd = fd;
  terminal_settings = *settings;
  terminal_armed = 1;
}

}  // namespace vorn

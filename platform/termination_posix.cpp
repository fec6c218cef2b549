// The handlers of SIGINT, SIGTERM, SIGHUP and SIGPIPE (stop_signal.h), and the
// removal of the run folder when a signal ends the process at once. A handler
// may interrupt anything (an allocation, a write of the listing), so it uses
// only calls that are safe in a signal handler: no allocation, no stdio, no
// locks; the folder's path is held in a fixed buffer set up before.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "platform/termination_hooks.h"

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

// Folders nested deeper than this inside the removed one stay.
constexpr int kMaxDepth = 64;

// The fixed part of a record of getdents64; the name follows d_type.
struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
};
constexpr size_t kNameOffset = offsetof(LinuxDirent64, d_type) + 1;

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool RemoveEntry(int parent_fd, const char* name, int depth);

// Removes everything inside the open folder `fd`. Reading restarts from the
// beginning after each batch, since entries go while the folder is read; it
// stops when a batch removes nothing more.
#if defined(SYS_getdents64)
void RemoveContents(int fd, int depth) {
  alignas(8) char buffer[4096];
  for (;;) {
    if (lseek(fd, 0, SEEK_SET) != 0) return;
    long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (got <= 0) return;
    bool removed_any = false;
    for (long at = 0; at < got;) {
      LinuxDirent64 entry;
      std::memcpy(&entry, buffer + at, sizeof entry);
      const char* name = buffer + at + kNameOffset;
      if (entry.d_reclen == 0) return;
      at += entry.d_reclen;
      if (IsDotOrDotDot(name)) continue;
      if (RemoveEntry(fd, name, depth)) removed_any = true;
    }
    if (!removed_any) return;
  }
}
#else
// Without getdents64 the folder is read through the C library, which is not
// promised to be safe in a signal handler but is on common systems.
void RemoveContents(int fd, int depth) {
  for (;;) {
    int copy = dup(fd);
    if (copy < 0) return;
    DIR* dir = fdopendir(copy);
    if (dir == nullptr) {
      close(copy);
      return;
    }
    rewinddir(dir);
    bool removed_any = false;
    while (struct dirent* entry = readdir(dir)) {
      if (IsDotOrDotDot(entry->d_name)) continue;
      if (RemoveEntry(fd, entry->d_name, depth)) removed_any = true;
    }
    closedir(dir);
    if (!removed_any) return;
  }
}
#endif

// Removes `name` inside `parent_fd`, never following a link. True when it
// is gone.
bool RemoveEntry(int parent_fd, const char* name, int depth) {
  struct stat st;
  if (fstatat(parent_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return unlinkat(parent_fd, name, 0) == 0;
  if (depth >= kMaxDepth) return false;
  if ((st.st_mode & S_IRWXU) != S_IRWXU)
    fchmodat(parent_fd, name, (st.st_mode & 07777) | S_IRWXU, 0);
  int fd = openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  RemoveContents(fd, depth + 1);
  close(fd);
  return unlinkat(parent_fd, name, AT_REMOVEDIR) == 0;
}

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
    RemoveEntry(AT_FDCWD, removal_path, 0);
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

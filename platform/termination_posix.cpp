// Removing a folder when the process is stopped by SIGINT or SIGTERM. The
// handler may interrupt anything (an allocation, a write of the listing), so
// it uses only calls that are safe in a signal handler: no allocation, no
// stdio, no locks; the folder's path is held in a fixed buffer set up before.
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

namespace vorn {
namespace {

// Longer paths than this are not removed by the handler (the normal end of
// the run still removes them).
constexpr size_t kPathRoom = 8192;
char removal_path[kPathRoom];
volatile sig_atomic_t removal_armed = 0;
volatile sig_atomic_t handlers_installed = 0;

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
  if ((st.st_mode & S_IRWXU) != S_IRWXU) fchmodat(parent_fd, name, (st.st_mode & 07777) | S_IRWXU, 0);
  int fd = openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  RemoveContents(fd, depth + 1);
  close(fd);
  return unlinkat(parent_fd, name, AT_REMOVEDIR) == 0;
}

void OnTermination(int signal_number) {
  int saved_errno = errno;
  if (removal_armed) {
    removal_armed = 0;
    RemoveEntry(AT_FDCWD, removal_path, 0);
  }
  // End as the signal would have ended the process without the handler.
  struct sigaction default_action;
  std::memset(&default_action, 0, sizeof default_action);
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  errno = saved_errno;
  raise(signal_number);
}

void InstallHandlers() {
  for (int signal_number : {SIGINT, SIGTERM}) {
    struct sigaction previous;
    if (sigaction(signal_number, nullptr, &previous) != 0) continue;
    // A signal the program was started with ignored (a background job's
    // SIGINT) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    // The other signal waits while one runs its clean-up.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

void RemoveTreeOnTermination(const std::string& path) {
  removal_armed = 0;
  if (path.empty() || path.size() >= kPathRoom) return;
  std::memcpy(removal_path, path.c_str(), path.size() + 1);
  if (!handlers_installed) {
    InstallHandlers();
    handlers_installed = 1;
  }
  removal_armed = 1;
}

}  // namespace vorn

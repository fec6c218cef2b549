// The scratch files' removal when a signal stops the process. The handler may
// interrupt anything, so it only unlinks the names kept in fixed buffers, then
// lets the signal do what it did before. It is put in place whenever a scratch
// file is created, in front of the handlers it hands on to; a program that
// uses it removes no folder on termination (RemoveTreeOnTermination), since
// one handler serves each signal.
#include "platform/scratch_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vorn {
namespace {

constexpr size_t kNameRoom = 4096;
// SIGBUS: a viewed input that shrank under the run (platform/file_streams.h).
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGBUS};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// What each signal did before the handler was installed, done after it.
struct sigaction previous_actions[kSignalCount];

char registered_names[kMaxScratchFiles][kNameRoom];
volatile sig_atomic_t registered[kMaxScratchFiles];

void OnTermination(int signal_number) {
  const int saved_errno = errno;
  for (int i = 0; i < kMaxScratchFiles; ++i) {
    if (registered[i]) {
      registered[i] = 0;
      unlink(registered_names[i]);
    }
  }
  // Then the signal does what it did before: it ends the process, or runs the
  // handler that was there (a fault in a viewed file says so and ends the
  // run). The signal is held until this handler returns.
  for (int i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == signal_number) sigaction(signal_number, &previous_actions[i], nullptr);
  }
  errno = saved_errno;
  raise(signal_number);
}

void InstallHandlers() {
  for (int i = 0; i < kSignalCount; ++i) {
    const int signal_number = kSignals[i];
    struct sigaction current;
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    const bool plain = !(current.sa_flags & SA_SIGINFO);
    if (plain && current.sa_handler == OnTermination) continue;  // in place already
    // A signal the program was started with ignored stays ignored.
    if (plain && current.sa_handler == SIG_IGN) continue;
    previous_actions[i] = current;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    for (int other : kSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
  }
}

// Holds the signals off while a name is created or deleted and the list
// changes, so that a signal never finds a file that is missing from the list,
// nor removes a file that another process made under a name this run failed
// to create.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : kSignals) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

std::FILE* CreateScratchFile(const std::string& path) {
  if (path.empty() || path.size() >= kNameRoom) return nullptr;
  SignalsHeld held;
  int slot = 0;
  while (slot < kMaxScratchFiles && registered[slot]) ++slot;
  if (slot == kMaxScratchFiles) return nullptr;
  InstallHandlers();
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* stream = fdopen(fd, "w+b");
  if (stream == nullptr) {
    close(fd);
    unlink(path.c_str());
    return nullptr;
  }
  std::memcpy(registered_names[slot], path.c_str(), path.size() + 1);
  registered[slot] = 1;
  return stream;
}

void RemoveScratchFile(const std::string& path) {
  SignalsHeld held;
  for (int i = 0; i < kMaxScratchFiles; ++i) {
    if (registered[i] && path == registered_names[i]) {
      registered[i] = 0;
      unlink(path.c_str());
      return;
    }
  }
}

}  // namespace vorn

// The one handler of the signals that end a run, and its fixed table of
// clean-up actions (stop_signal.h). A handler may interrupt anything (an
// allocation, a write of the listing) on any thread, so it uses only calls
// that are safe in a signal handler: no allocation, no stdio, no locks. What
// an action needs is written into a slot of the table before the slot is
// armed; the slot's state, an atomic, hands it between the thread that arms
// it and a handler, which takes a slot before it uses it.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "platform/termination_posix.h"
#include "platform/tree_walk_posix.h"

namespace vorn {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
// A read of a viewed file that shrank (file_streams.h). It is no request: the
// read cannot go on, so it always ends the process at once.
constexpr int kFaultSignal = SIGBUS;
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, kFaultSignal};
constexpr int kHandledCount = sizeof kHandledSignals / sizeof kHandledSignals[0];

enum CleanupKind : int {
  kStopChildGroup,
  kRestoreTerminal,
  kRemoveFile,
  kRemoveTree,
  kPrintFaultMessage,
};

enum SlotState : int {
  kFree,
  kFilling,  // held by the thread that fills it in, not armed yet
  kArmed,
  kBusy,   // a handler uses it for a moment and gives it back
  kTaken,  // a handler that ends the process took it
};

// A path that the system takes in one lookup is shorter than PATH_MAX (4096
// bytes on Linux); a longer one is left to the run's own clean-up.
constexpr size_t kPathRoom = 4096;
constexpr int kSlotCount = 32;

// All zero to begin with, so that the table takes no room in the program.
struct Slot {
  std::atomic<int> state{kFree};
  CleanupKind kind{};
  pid_t group = 0;  // kStopChildGroup
  int fd = 0;       // kRestoreTerminal
  termios settings{};
  const std::string* message = nullptr;  // kPrintFaultMessage
  char path[kPathRoom] = {};             // kRemoveFile, kRemoveTree
};
Slot slots[kSlotCount];

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");

void StopGroupAction(const Slot& slot) { kill(-slot.group, SIGTERM); }
void RestoreTerminalAction(const Slot& slot) { tcsetattr(slot.fd, TCSANOW, &slot.settings); }
void RemoveFileAction(const Slot& slot) { unlink(slot.path); }
void RemoveTreeAction(const Slot& slot) { RemoveTreeAt(AT_FDCWD, slot.path); }
void PrintFaultMessageAction(const Slot& slot) {
  const char* text = slot.message->data();
  size_t left = slot.message->size();
  while (left > 0) {
    const ssize_t wrote = write(STDOUT_FILENO, text, left);
    if (wrote <= 0) break;
    text += wrote;
    left -= static_cast<size_t>(wrote);
  }
}

struct ActionRule {
  CleanupKind kind;
  bool on_stop_request;  // also when a stop signal only asks the run to stop
  bool on_fault_only;    // only when SIGBUS ends the process
  void (*take)(const Slot& slot);
};

// In the order they are taken: the children first, so that none goes on
// writing while the rest is undone; the message last, once nothing is left
// to undo.
constexpr ActionRule kActions[] = {
    {kStopChildGroup, true, false, StopGroupAction},
    {kRestoreTerminal, false, false, RestoreTerminalAction},
    {kRemoveFile, false, false, RemoveFileAction},
    {kRemoveTree, false, false, RemoveTreeAction},
    {kPrintFaultMessage, false, true, PrintFaultMessageAction},
};

enum class Moment { kStopRequest, kEnd, kFault };

// Takes every armed action that `moment` calls for. True when a fault
// message was printed.
bool TakeActions(Moment moment) {
  bool printed = false;
  for (const ActionRule& rule : kActions) {
    if (moment == Moment::kStopRequest && !rule.on_stop_request) continue;
    if (moment != Moment::kFault && rule.on_fault_only) continue;
    for (Slot& slot : slots) {
      int expected = kArmed;
      if (!slot.state.compare_exchange_strong(expected, kBusy)) continue;
      if (slot.kind != rule.kind) {
        slot.state.store(kArmed);
        continue;
      }
      rule.take(slot);
      if (rule.kind == kPrintFaultMessage) printed = true;
      // A stop request leaves the child's group armed for the end.
      slot.state.store(moment == Moment::kStopRequest ? kArmed : kTaken);
    }
  }
  return printed;
}

std::atomic<int> policy{static_cast<int>(StopPolicy::kEndNow)};
std::atomic<int> stop_signal{0};
// The waits under way that a stop signal ends at once (StopEndsWait). The
// handler sets stop_signal before it reads this, and a wait counts itself
// here before it reads stop_signal: one of the two sees the other.
std::atomic<int> waits_ending_now{0};
// Set by the first fault: threads that read a viewed file together fault
// together when it shrinks, and the first one alone ends the program.
std::atomic<bool> faulted{false};

// What each signal did when the handler was installed, and whether the
// handler serves it.
struct sigaction start_actions[kHandledCount];
bool handling[kHandledCount];
std::once_flag installed;

// The one call of sigaction in the suite.
int SetAction(int signal_number, const struct sigaction* action, struct sigaction* previous) {
  return sigaction(signal_number, action, previous);
}

bool IsStopSignal(int signal_number) {
  for (int stop : kStopSignals) {
    if (stop == signal_number) return true;
  }
  return false;
}

// Ends the process as `signal_number` would have ended it without the
// handler.
[[noreturn]] void EndBy(int signal_number) {
  struct sigaction default_action;
  std::memset(&default_action, 0, sizeof default_action);
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  const struct sigaction* action = &default_action;
  for (int i = 0; i < kHandledCount; ++i) {
    if (kHandledSignals[i] == signal_number && handling[i]) action = &start_actions[i];
  }
  SetAction(signal_number, action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // the signal did not end the process after all
}

void OnSignal(int signal_number) {
  const int saved_errno = errno;
  if (IsStopSignal(signal_number)) {
    int none = 0;
    const bool first = stop_signal.compare_exchange_strong(none, signal_number);
    if (first && policy.load() == static_cast<int>(StopPolicy::kAtFileBoundary) &&
        waits_ending_now.load() == 0) {
      TakeActions(Moment::kStopRequest);
      errno = saved_errno;
      return;
    }
    TakeActions(Moment::kEnd);
  } else {
    while (faulted.exchange(true)) pause();  // the first fault ends the program
    if (TakeActions(Moment::kFault)) _exit(1);
  }
  EndBy(signal_number);
}

void Install() {
  std::call_once(installed, [] {
    for (int i = 0; i < kHandledCount; ++i) {
      const int signal_number = kHandledSignals[i];
      if (SetAction(signal_number, nullptr, &start_actions[i]) != 0) continue;
      // A stop signal that the program was started with ignored stays
      // ignored. A fault cannot be ignored: the system ends the process.
      const bool ignored =
          !(start_actions[i].sa_flags & SA_SIGINFO) && start_actions[i].sa_handler == SIG_IGN;
      if (ignored && signal_number != kFaultSignal) continue;
      struct sigaction action;
      std::memset(&action, 0, sizeof action);
      action.sa_handler = OnSignal;
      sigemptyset(&action.sa_mask);
      // The other signals wait while one is handled.
      for (int other : kHandledSignals) sigaddset(&action.sa_mask, other);
      action.sa_flags = SA_RESTART;
      handling[i] = SetAction(signal_number, &action, nullptr) == 0;
    }
  });
}

}  // namespace

// The slots behind the owners (SignalCleanup).
class CleanupTable {
 public:
  // A slot filled in by `fill`, not armed yet; none when the table is full.
  template <typename Fill>
  static SignalCleanup Reserve(CleanupKind kind, Fill fill) {
    Install();
    for (int i = 0; i < kSlotCount; ++i) {
      int expected = kFree;
      if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
      slots[i].kind = kind;
      fill(slots[i]);
      return SignalCleanup(i);
    }
    return SignalCleanup();
  }

  static SignalCleanup ReservePath(CleanupKind kind, const std::string& path) {
    if (path.empty() || path.size() >= kPathRoom) return SignalCleanup();
    return Reserve(kind,
                   [&path](Slot& slot) { std::memcpy(slot.path, path.c_str(), path.size() + 1); });
  }

  static void Arm(const SignalCleanup& cleanup) {
    if (cleanup.slot_ >= 0) slots[cleanup.slot_].state.store(kArmed);
  }

  // True when no handler can take the action any more; false when one that
  // ends the process has it.
  static bool Disarm(int slot_index) {
    std::atomic<int>& state = slots[slot_index].state;
    for (;;) {
      int expected = kArmed;
      if (state.compare_exchange_weak(expected, kFree)) return true;
      if (expected == kFilling) {
        state.store(kFree);
        return true;
      }
      if (expected == kTaken || expected == kFree) return false;
      if (expected == kBusy) sched_yield();
    }
  }

  static bool Disarm(SignalCleanup& cleanup) {
    return cleanup.slot_ < 0 || Disarm(std::exchange(cleanup.slot_, -1));
  }

  static const std::string* Message(const SignalCleanup& cleanup) {
    return cleanup.slot_ < 0 ? nullptr : slots[cleanup.slot_].message;
  }
};

void SignalCleanup::Disarm() { CleanupTable::Disarm(*this); }

void HandleSignals(StopPolicy chosen) {
  policy.store(static_cast<int>(chosen));
  Install();
}

int StopSignal() { return stop_signal.load(); }

StopEndsWait::StopEndsWait() { waits_ending_now.fetch_add(1); }
StopEndsWait::~StopEndsWait() { waits_ending_now.fetch_sub(1); }

void EndByStopSignal() {
  const int signal_number = stop_signal.load();
  TakeActions(Moment::kEnd);
  EndBy(signal_number != 0 ? signal_number : SIGTERM);
}

SignalCleanup RemoveFileOnSignal(const std::string& path) {
  SignalCleanup cleanup = CleanupTable::ReservePath(kRemoveFile, path);
  CleanupTable::Arm(cleanup);
  return cleanup;
}

SignalCleanup RemoveTreeOnSignal(const std::string& path) {
  SignalCleanup cleanup = CleanupTable::ReservePath(kRemoveTree, path);
  CleanupTable::Arm(cleanup);
  return cleanup;
}

SignalCleanup ReserveFileRemoval(const std::string& path) {
  return CleanupTable::ReservePath(kRemoveFile, path);
}

void ArmCleanup(SignalCleanup& cleanup) { CleanupTable::Arm(cleanup); }

SignalCleanup StopChildGroupOnSignal(pid_t group) {
  SignalCleanup cleanup =
      CleanupTable::Reserve(kStopChildGroup, [group](Slot& slot) { slot.group = group; });
  CleanupTable::Arm(cleanup);
  // A stop request that came before the group was armed found nothing to
  // stop (its handler may have run on another thread).
  if (StopRequested()) kill(-group, SIGTERM);
  return cleanup;
}

SignalCleanup RestoreTerminalOnSignal(int fd, const termios& settings) {
  SignalCleanup cleanup = CleanupTable::Reserve(kRestoreTerminal, [&](Slot& slot) {
    slot.fd = fd;
    slot.settings = settings;
  });
  CleanupTable::Arm(cleanup);
  return cleanup;
}

void SetFaultMessage(const std::string& message) {
  static std::mutex changing;
  static SignalCleanup current;
  const std::string* line = nullptr;
  try {
    line = new std::string(message);
  } catch (const std::bad_alloc&) {
    return;  // the message before stays
  }
  std::lock_guard<std::mutex> lock(changing);
  const std::string* old = CleanupTable::Message(current);
  if (CleanupTable::Disarm(current)) delete old;
  current = CleanupTable::Reserve(kPrintFaultMessage, [line](Slot& slot) { slot.message = line; });
  if (!current) {
    delete line;
    return;
  }
  CleanupTable::Arm(current);
}

void ResetSignalsForChild() {
  for (int i = 0; i < kHandledCount; ++i) {
    if (handling[i]) SetAction(kHandledSignals[i], &start_actions[i], nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

SignalsHeld::SignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : kHandledSignals) sigaddset(&held, signal_number);
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace vorn

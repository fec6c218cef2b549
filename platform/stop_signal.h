// The signals that end a run: the stop signals SIGINT, SIGTERM, SIGHUP and
// SIGPIPE, and SIGBUS, which a read of a viewed file that shrank raises
// (file_streams.h). One handler serves them all. Before a signal ends the
// process, it takes the clean-up actions that are armed: it stops the running
// children's process groups, puts the terminal's settings back, removes the
// files and folders registered for removal, and, for SIGBUS, prints the
// fault message of the latest view and ends with status 1. Otherwise the
// process ends by the signal, as it would have ended without the handler. A
// stop signal that was ignored when the program started (a background job's
// SIGINT, a SIGPIPE ignored by the caller) stays ignored.
#pragma once

#include <string>
#include <utility>

namespace vorn {

// What a stop signal does, chosen once by each program's main.
enum class StopPolicy {
  // The clean-up actions, then the end by the signal.
  kEndNow,
  // The first signal only stops the running children and asks the run to
  // stop: the program looks at StopRequested between files, finishes its
  // output, cleans up, then calls EndByStopSignal. A second signal ends the
  // process at once, after the clean-up actions.
  kAtFileBoundary,
};

// Installs the handler with `policy`. A program that chooses none ends now;
// the handler is installed then by the first clean-up action armed.
void HandleSignals(StopPolicy policy);

// The signal that asked the run to stop; 0 while none did.
int StopSignal();
inline bool StopRequested() { return StopSignal() != 0; }

// Ends the process by the signal that stopped it (SIGTERM when none did),
// after the clean-up actions that are still armed.
[[noreturn]] void EndByStopSignal();

// While it lives, a stop signal ends the process at once, after the
// clean-up actions, whatever the policy: for a wait that no file boundary
// ends, such as opening a FIFO that waits for its reader. A stop signal that
// came before it is not waited out either: the caller asks stopped() before
// it waits.
class StopEndsWait {
 public:
  StopEndsWait();
  ~StopEndsWait();
  StopEndsWait(const StopEndsWait&) = delete;
  StopEndsWait& operator=(const StopEndsWait&) = delete;

  // A stop signal came already; the caller must not wait.
  bool stopped() const { return StopRequested(); }
};

// A clean-up action, armed while this owner lives (and not moved from).
class SignalCleanup {
 public:
  SignalCleanup() = default;
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;
  SignalCleanup(SignalCleanup&& other) noexcept : slot_(std::exchange(other.slot_, -1)) {}
  SignalCleanup& operator=(SignalCleanup&& other) noexcept {
    if (this != &other) {
      Disarm();
      slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
  }
  ~SignalCleanup() { Disarm(); }

  // False when the action has no place in the table: no room was left, or
  // its path is longer than the system takes in one lookup.
  explicit operator bool() const { return slot_ >= 0; }

  // From now on no signal takes the action.
  void Disarm();

 private:
  friend class CleanupTable;  // termination_posix.cpp
  explicit SignalCleanup(int slot) : slot_(slot) {}
  int slot_ = -1;
};

// Has a signal that ends the process delete the file (or link) `path`, never
// following a link.
SignalCleanup RemoveFileOnSignal(const std::string& path);

// Has a signal that ends the process remove `path` and everything below it,
// as RemoveTree (platform.h) does.
SignalCleanup RemoveTreeOnSignal(const std::string& path);

}  // namespace vorn

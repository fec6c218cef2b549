// Inside platform/ only: the clean-up actions of the platform's own services
// (stop_signal.h), and holding the signals off while one is set up.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <string>

#include "platform/stop_signal.h"

namespace vorn {

// Sends the process group `group` SIGTERM when a stop signal comes, and at
// once when one came already. The caller still waits for its child.
SignalCleanup StopChildGroupOnSignal(pid_t group);

// Puts `settings` back on the terminal `fd` when a signal ends the process.
SignalCleanup RestoreTerminalOnSignal(int fd, const termios& settings);

// The removal of the file `path`, made ready but not yet armed (not armed()
// when there is no room for it): for a file still to be created, under
// SignalsHeld, so that no signal removes a file of that name that this run
// did not make. ArmCleanup arms it.
SignalCleanup ReserveFileRemoval(const std::string& path);
void ArmCleanup(SignalCleanup& cleanup);

// The line that SIGBUS prints on standard output before the process ends with
// status 1, replacing the one before.
void SetFaultMessage(const std::string& message);

// In a child between fork and exec: every signal does again what it did when
// the program started, and none is held, so that a signal meant for the
// program that the child runs is not taken by this program's handler.
void ResetSignalsForChild();

// Holds the signals of stop_signal.h off in this thread while it lives.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace vorn

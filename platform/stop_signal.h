// A run stopped by SIGINT, SIGTERM, SIGHUP or SIGPIPE ends where the program
// chooses: the signal only sets a flag (and stops a running extractor), the
// program looks at the flag between files, finishes its output, cleans up and
// then ends by that signal as it would have ended without a handler.
#pragma once

namespace vorn {

// Installs the handlers. A signal that was ignored when the program started
// (a background job's SIGINT, a SIGPIPE ignored by the caller) stays ignored.
// A second signal while the first is being handled ends the process at once,
// after the emergency clean-up that RemoveTreeOnTermination arms (platform.h).
void StopOnSignals();

// The signal that asked the run to stop; 0 while none did.
int StopSignal();
inline bool StopRequested() { return StopSignal() != 0; }

// Ends the process by the signal that stopped it (StopSignal() must not be 0).
[[noreturn]] void EndByStopSignal();

}  // namespace vorn

// The private folder of one run inside the shared scratch directory, held
// with a lock for as long as the run lives, so that a later run can tell the
// folders of live runs from those that a killed run left. A signal that ends
// the process at once takes the folder with it (stop_signal.h).
#pragma once

#include <string>

#include "platform/owned_file.h"
#include "platform/stop_signal.h"

namespace vorn {

struct RunFolder {
  std::string path;       // scratch/run.XXXXXX; empty: none
  OwnedDescriptor lock;   // the folder, open and locked
  SignalCleanup removal;  // by a signal that ends the process
};

// Removes every folder named "run.XXXXXX" directly in `scratch` whose lock no
// live run holds (never following a link). Anything else stays.
void RemoveStaleRunFolders(const std::string& scratch);

// Creates a new run folder in `scratch`, takes its lock and arms its removal.
// False on failure.
bool CreateRunFolder(const std::string& scratch, RunFolder& folder);

// Removes the run folder and everything in it, then gives up its lock.
void ReleaseRunFolder(RunFolder& folder);

}  // namespace vorn

// The private folder of one run inside the shared scratch directory, held
// with a lock for as long as the run lives, so that a later run can tell the
// folders of live runs from those that a killed run left.
#pragma once

#include <string>

namespace vorn {

struct RunFolder {
  std::string path;  // scratch/run.XXXXXX; empty: none
  int lock_fd = -1;  // the folder, open and locked
};

// Removes every folder named "run.XXXXXX" directly in `scratch` whose lock no
// live run holds (never following a link). Anything else stays.
void RemoveStaleRunFolders(const std::string& scratch);

// Creates a new run folder in `scratch` and takes its lock. False on failure.
bool CreateRunFolder(const std::string& scratch, RunFolder& folder);

// Removes the run folder and everything in it, then gives up its lock.
void ReleaseRunFolder(RunFolder& folder);

}  // namespace vorn

// Scratch files in a folder that others can write to (the current directory):
// a file of the planted name, or a link of that name to any file the user can
// write, must never be written through, and a second run in the same folder
// must find the first run's files in its way instead of sharing them. A run
// removes the scratch files it created on every way out: when it returns, and
// when a signal ends it (stop_signal.h).
#pragma once

#include <cstdio>
#include <string>

namespace vorn {

// Creates `path` as a new regular file (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600,
// close-on-exec) open for binary writing and reading, and arms its removal
// by a signal. Null, touching nothing, when an entry of that
// name exists already (a file, a link, dangling or not, anything) or the file
// cannot be made. At most kMaxScratchFiles are registered at a time.
std::FILE* CreateScratchFile(const std::string& path);

// Deletes the scratch file `path` that CreateScratchFile made and drops it
// from the signal's clean-up. The caller closes its stream first.
void RemoveScratchFile(const std::string& path);

inline constexpr int kMaxScratchFiles = 4;

}  // namespace vorn

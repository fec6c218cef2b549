// Inside platform/ only: opening and examining a path of any length. The
// system refuses a path longer than its limit (4096 bytes on Linux) as a
// whole; such a path is then followed in stretches below the limit, each
// opened relative to the folder the stretch before led to. Links are followed
// along the way exactly as the system would follow them.
#pragma once

#include <sys/stat.h>

#include <string>

namespace vorn {

// open(2) of `path` with `flags` (O_CLOEXEC is added); a file it creates gets
// permissions 0666 less the umask. -1 on failure, errno set.
int OpenPath(const std::string& path, int flags);

// stat(2) of `path`, links followed. False on failure, errno set.
bool StatPath(const std::string& path, struct stat& status);

}  // namespace vorn

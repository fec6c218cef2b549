// How many files this process may hold open at once, and room for them.
#pragma once

#include <cstddef>

namespace vorn {

// The soft limit on open descriptors (RLIMIT_NOFILE); a very large number
// when there is none.
size_t DescriptorsAllowed();

// Grows the process's table of descriptors to hold `descriptors` (at most
// DescriptorsAllowed()) now. The system grows it as files are opened, and
// once the process runs several threads each growth waits until every
// processor has passed a quiescent point, milliseconds long: the thread that
// opens a file then stands still. Called before any thread is started, the
// growth costs nothing of the sort. The standard streams must be open.
void ReserveDescriptors(size_t descriptors);

}  // namespace vorn

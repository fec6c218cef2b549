// How many processors this process may run on.
#pragma once

namespace vorn {

// The processors in the process's affinity mask (at least 1).
int ProcessorsAvailable();

}  // namespace vorn

// How many files this process may hold open at once.
#pragma once

#include <cstddef>

namespace vorn {

// The soft limit on open descriptors (RLIMIT_NOFILE); a very large number
// when there is none.
size_t DescriptorsAllowed();

}  // namespace vorn

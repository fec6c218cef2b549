// The strong digests that DAT files list of a dump, each as its bytes: what
// the DAT readers read from a rom and what the scan takes of a file.
#pragma once

#include <array>
#include <cstdint>

namespace vorn {

using Md5Digest = std::array<uint8_t, 16>;
using Sha1Digest = std::array<uint8_t, 20>;
using Sha256Digest = std::array<uint8_t, 32>;

}  // namespace vorn

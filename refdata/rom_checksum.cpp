// (Placeholder until the layouts land.)
#include "refdata/rom_checksum.h"

namespace vorn {

uint32_t RomChecksum(const std::string&, int, uint64_t, const DetectedFormat&, uint32_t&) {
  return 0;
}

}  // namespace vorn

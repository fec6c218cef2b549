// (Placeholder until the lookup lands.)
#include "refdata/database_lookup.h"

namespace vorn {

bool LookupChecksum(std::FILE*, int64_t, uint32_t, std::string&, std::string&, FamilyCounts&) {
  return false;
}

}  // namespace vorn

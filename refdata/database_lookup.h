// Looking a checksum up in a sorted database file without an index: estimate
// the record's position from the checksum (checksums spread evenly over the
// 32-bit range), probe there, and read forward.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "refdata/console_type.h"

namespace vorn {

// Finds the record whose checksum equals `checksum` in `database` (an open
// binary stream of `database_size` bytes). On a hit returns true, sets `title`
// to the record's title (its 30 bytes, ending early at a zero byte) and
// `type_code` to TypeCodeOfRecord(console_type), and counts the hit in
// `family_counts` for the types 1 to 8 (the families without a decoder).
// On a miss returns false and leaves every output alone. A null `database`
// reads nothing and misses. A trailing piece shorter than a record is ignored.
bool LookupChecksum(std::FILE* database, int64_t database_size, uint32_t checksum,
                    std::string& title, std::string& type_code, FamilyCounts& family_counts);

}  // namespace vorn

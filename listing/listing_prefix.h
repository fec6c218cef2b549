// The listing prefix: the common columns that begin every first line.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace vorn {

// How much of a name the name column holds: the name cut to the column's 12
// bytes (between characters, never inside a UTF-8 character), or the whole
// name (-fullnames), which moves the rest of the line to the right. Either way
// a shorter name is padded with spaces to 12 bytes.
enum class NameLength { kCut, kWhole };

// The name column (see NameLength), then "  %8" PRIu64 " %2.2d-%2.2d-%2.2d  "
// from a plain file's size and date (day, month, years since 1900; signed, so
// a year before 1900 prints negative).
std::string PlainFilePrefix(const std::string& name, uint64_t size, const FileDate& date,
                            NameLength length = NameLength::kCut);

// The archive's name column, "  File=", the member's name column and "  ".
std::string ArchiveMemberPrefix(const std::string& archive_name, const std::string& member_name,
                                NameLength length = NameLength::kCut);

}  // namespace vorn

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

// "%-12.12s  %8ld %2.2u-%2.2u-%2.2u  " from a plain file's name, size and date.
std::string PlainFilePrefix(const std::string& name, uint64_t size, const FileDate& date,
                            NameLength length = NameLength::kCut);

// "%-12.12s  File=%-12.12s  " from an archive's name and a member's name.
std::string ArchiveMemberPrefix(const std::string& archive_name, const std::string& member_name,
                                NameLength length = NameLength::kCut);

}  // namespace vorn

// The listing prefix: the common columns that begin every first line.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace vorn {

// "%-12.12s  %8ld %2.2u-%2.2u-%2.2u  " from a plain file's name, size and date.
std::string PlainFilePrefix(const std::string& name, uint64_t size, const FileDate& date);

// "%-12.12s  File=%-12.12s  " from an archive's name and a member's name.
std::string ArchiveMemberPrefix(const std::string& archive_name, const std::string& member_name);

}  // namespace vorn

// The members of a ZIP archive read into memory one by one, for the small
// files that are handed around in archives (DAT files come in packs): each
// member's bytes, under a size limit, through libarchive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace vorn {

// Reads the ZIP archive that `archive` (a regular file, read from its start)
// holds, member by member in the archive's order. Each regular member whose
// path in the archive `wanted` accepts is read into memory, and handed to
// `take` with that path; `take` returns false to stop the reading (which
// then ends as ok). A member larger than `size_limit` bytes is not read: it
// fails the reading. A failure's message says what is wrong with the archive
// or which member could not be read, without the archive's name and without
// a line end, for the caller to put into its own message.
Status ReadZipMembersInMemory(
    std::FILE* archive, uint64_t size_limit,
    const std::function<bool(const std::string& path)>& wanted,
    const std::function<bool(const std::string& path, std::string_view bytes)>& take);

}  // namespace vorn

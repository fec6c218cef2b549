// Writing the listing: every line goes to standard output ending in "\n" and,
// when the listing file is open, to that file ending in "\r\n"; the two copies
// are otherwise the same characters. Control bytes are cleaned here, once for
// every line, so the fields need no cleaning of their own. Also the comparison
// records, which hold where each entry lies in the listing file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "listing/scan_context.h"

namespace vorn {

// Prints `line` (without line end) to the screen and the listing file, every
// control byte in it (below 0x20, and 0x7F) as "?".
void PrintListingLine(ScanContext& context, std::string_view line);

// Writes `bytes` to `file` and advances its position; marks it failed when the
// write does not complete. Does nothing when the file is not open.
void WriteOutput(OutputFile& file, std::string_view bytes);

// The listing file's write position: where the next entry starts.
uint64_t ListingPosition(const ScanContext& context);

// Appends one whole comparison record (entry_start, the listing file's current
// position as entry_end, checksum) when the comparison file is open.
void WriteComparisonEntry(ScanContext& context, uint64_t entry_start, uint32_t checksum);

}  // namespace vorn

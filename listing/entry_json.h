// The JSON object of one examined file, one line of the JSON Lines file
// (-json=; vorn(5) says what each member holds). It is rendered on the thread
// that examined the file, beside the entry's lines, from the examination's
// fields; the one writer appends it in walk order.
#pragma once

#include <cstdint>
#include <string>

#include "listing/file_examination.h"

namespace vorn {

// Renders file's object, with its line end, into file.entry.json.
void RenderEntryJson(FileExamination& file);

// "1997-03-05T11:00:00Z": `seconds` since 1970-01-01 00:00 UTC as RFC 3339
// has it, in UTC; empty for a time outside the years 0000 to 9999.
std::string Rfc3339Time(int64_t seconds);

}  // namespace vorn

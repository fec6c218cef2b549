// Rendering a file's listing entry (FileExamination::entry): its lines, every
// one for the screen ending in "\n" and, when the run writes a listing file,
// for that file ending in "\r\n" (the two copies are otherwise the same
// characters), and its comparison record relative to the entry's start.
// Control bytes are cleaned where a line is added, once for every line, so
// the fields need no cleaning of their own.
#pragma once

#include <cstdint>
#include <string_view>

#include "listing/file_examination.h"

namespace vorn {

// Adds `line` (without line end) to the entry under examination, every
// control byte in it (below 0x20, and 0x7F) as "?".
void AddEntryLine(FileExamination& file, std::string_view line);

// Where the entry's next line starts in the listing file, counted from the
// entry's start.
uint64_t EntryPosition(const FileExamination& file);

// Gives the entry its comparison record (entry_start, the entry position now
// as entry_end, checksum) when the run writes a comparison file.
void AddComparisonRecord(FileExamination& file, uint64_t entry_start, uint32_t checksum);

}  // namespace vorn

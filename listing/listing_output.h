// Writing the listing. A file's entry is first rendered on its own
// (ScanContext::entry): its lines, its comparison record relative to the
// entry's start, its family counts. AppendEntry then adds it to the run: every
// line to standard output ending in "\n" and, when the listing file is open,
// to that file ending in "\r\n" (the two copies are otherwise the same
// characters), the record, with the entry's place in the listing file, to the
// comparison file. Control bytes are cleaned where a line is added, once for
// every line, so the fields need no cleaning of their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "listing/scan_context.h"

namespace vorn {

// Adds `line` (without line end) to the entry under examination, every
// control byte in it (below 0x20, and 0x7F) as "?".
void AddEntryLine(ScanContext& context, std::string_view line);

// Where the entry's next line starts in the listing file, counted from the
// entry's start.
uint64_t EntryPosition(const ScanContext& context);

// Gives the entry its comparison record (entry_start, the entry position now
// as entry_end, checksum) when the comparison file is open.
void AddComparisonRecord(ScanContext& context, uint64_t entry_start, uint32_t checksum);

// Appends the entry under examination to the run: its messages, then its
// lines to the screen, its lines to the listing file, its record to the
// comparison file (positions counted from the listing file's start), its
// family counts and file counts to the run's. Leaves the entry empty.
void AppendEntry(ScanContext& context);

// Writes `bytes` to `file` and advances its position; marks it failed when the
// write does not complete. Does nothing when the file is not open.
void WriteOutput(OutputFile& file, std::string_view bytes);

}  // namespace vorn

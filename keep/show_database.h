// The show of a database file as text, optionally one console type only, with
// a copy of the shown records into a new database file.
#pragma once

#include <cstddef>
#include <cstdio>

#include "keep/keep_input.h"
#include "refdata/database_record.h"

namespace vorn {

// Prints one line "%-30.30s|%c|0x%-8.8lX|\n" per record of `database`, in
// file order: the title (ending early at a zero byte),
// the character whose code is console_type + 48, and the checksum as eight
// upper-case hexadecimal digits. `type_filter` 0 shows every record, 1 to 12
// only the records of that console type. The lines go to `text` (a file
// open for binary writing, or standard output); each shown record is also
// written unchanged to `extraction` when that is not null. A trailing piece
// shorter than a record ends the file and is neither shown nor extracted.
// Fails with the database's ReadFailure when it could not be read to its end.
Status ShowDatabase(const KeepInput& database, std::FILE* text, int type_filter,
                    std::FILE* extraction);

// A shown line is always 45 bytes: 30 of title, "|", the type character,
// "|0x", eight digits, "|" and the line feed.
inline constexpr size_t kShownLineSize = 45;

// Formats the shown line of `record` into line[0..44]. A title byte below
// 0x20 or the byte 0x7F shows as "?", so that a title can neither break the
// line nor send control sequences to the terminal.
void FormatShownLine(const DatabaseRecord& record, char* line);

}  // namespace vorn

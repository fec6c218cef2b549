// Comparing a collection with a database: the database records whose checksum
// the collection's comparison data file lacks, one line each.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/status.h"
#include "refdata/read_progress.h"

namespace vorn {

// Prints the report to `report` (a file, whose lines end in "\r\n", or the
// screen, whose lines end in "\n"), each line ended by `line_end`.
// `comparison_file` is after its head; `comparison_name` and `database_name`
// name the files in messages. The sorted scratch file "VORNSCAN.TMP" is made
// in the current directory and removed before the function returns. Fails
// with the message of what went wrong, among them "Could not read file %s"
// when a read of the database failed (a folder, a read error): the report
// is then incomplete. Each database record read is counted in `progress`
// when it is set.
Status CompareWithDatabase(std::FILE* comparison_file, std::string_view comparison_name,
                           std::FILE* database, std::string_view database_name, std::FILE* report,
                           std::string_view line_end, ReadProgress* progress = nullptr);

}  // namespace vorn

// Comparing a collection with a database: the database records whose checksum
// the collection's comparison data file lacks, one line each.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/status.h"

namespace vorn {

// Prints the report to `report` (a file, whose lines end in "\r\n", or the
// screen, whose lines end in "\n"), each line ended by `line_end`.
// `comparison_file` is at its start; `comparison_name` names it in messages.
// The sorted scratch file "VORNSCAN.TMP" is made in the current directory and
// removed before the function returns. Fails with the message of what went
// wrong.
Status CompareWithDatabase(std::FILE* comparison_file, std::string_view comparison_name,
                           std::FILE* database, std::FILE* report, std::string_view line_end);

}  // namespace vorn

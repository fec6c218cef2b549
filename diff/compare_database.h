// Comparing a collection with a database: the database records whose checksum
// the collection's comparison data file lacks, one line each.
#pragma once

#include <cstdio>
#include <string_view>

namespace vorn {

// Prints the report to `output` (lines end in "\r\n") or, when `output` is
// null, to standard output (lines end in "\n"). `comparison_file` is at its
// start; `comparison_name` names it in messages. The sorted scratch file
// "VORNSCAN.TMP" is made in the current directory and removed before the
// function returns. Returns false after printing the message of an error.
bool CompareWithDatabase(std::FILE* comparison_file, std::string_view comparison_name,
                         std::FILE* database, std::FILE* output);

}  // namespace vorn

// Comparing two collections through their comparison data files: the entries
// of each listing whose checksum the other collection lacks, copied byte for
// byte out of the listing files into a difference file.
#pragma once

#include <cstdio>
#include <string>

namespace vorn {

// Writes both sections to `difference`. `first` and `second` are comparison
// data files open at their start; their names are used in messages. Each
// head names its listing file, opened by its base name in the current
// directory. The sorted scratch files "VORNDAT1.TMP" and "VORNDAT2.TMP" are
// made in the current directory and deleted after a completed comparison.
// Returns false after printing the message of an error (the scratch files
// then stay).
bool CompareComparisonFiles(std::FILE* difference, std::FILE* first, std::FILE* second,
                            const std::string& first_name, const std::string& second_name);

}  // namespace vorn

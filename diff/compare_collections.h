// Comparing two collections through their comparison data files: the entries
// of each listing whose checksum the other collection lacks, copied byte for
// byte out of the listing files into a difference file.
#pragma once

#include <cstdio>
#include <string>

#include "platform/status.h"
#include "refdata/read_progress.h"

namespace vorn {

// One side of the comparison.
struct Collection {
  std::FILE* comparison = nullptr;  // the comparison data file, after its head
  std::string name;                 // as given, for messages
  std::string listing_name;         // ListingBaseName of its head
  std::string listing_path;         // where the listing is opened
};

// Writes both sections to `difference`. Each listing is opened by its path,
// as a regular file only. The sorted scratch files
// "VORNDAT1.TMP" and "VORNDAT2.TMP" are made in the current directory and
// removed before the function returns. Fails with the message of what went
// wrong. Each record gone through in a section is counted in `progress`
// (when set) as the 12 bytes of its comparison record.
Status CompareComparisonFiles(std::FILE* difference, const Collection& first,
                              const Collection& second, ReadProgress* progress = nullptr);

}  // namespace vorn

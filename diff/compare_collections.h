// Comparing two collections through their comparison data files: the entries
// of each listing whose checksum the other collection lacks, copied byte for
// byte out of the listing files into a difference file.
#pragma once

#include <cstdio>
#include <string>

#include "platform/status.h"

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
// wrong.
Status CompareComparisonFiles(std::FILE* difference, const Collection& first,
                              const Collection& second);

}  // namespace vorn

// The scan's three files, owned by the ScanContext: the listing file (-out=),
// the database (-db=) and the comparison file (-compfile=). The driver opens
// them while it reads the options and closes them at the end of the run.
#pragma once

#include <string>

#include "listing/scan_context.h"

namespace vorn {

// Creates (or truncates) the listing file for binary writing. False when it
// cannot be created.
bool OpenListingFile(ScanContext& context, const std::string& name);

// Opens the database for binary reading, only when it is a regular file (a
// FIFO or a device would block or never end). False when it cannot be opened.
bool OpenDatabaseFile(ScanContext& context, const std::string& name);

// Creates (or truncates) the comparison file; it takes the place of an earlier
// one, which stays empty. False when it cannot be created.
bool OpenComparisonFile(ScanContext& context, const std::string& name);

// Writes the head of the comparison file (ComparisonHead in
// refdata/comparison_record.h), when it is open, for the listing file named
// `listing_name`.
void WriteComparisonHead(ScanContext& context, const std::string& listing_name);

// Closes the listing, database and comparison files, in that order, and
// leaves them absent. False when a write to the listing or comparison file
// did not complete; `message` then says which file.
bool CloseScanFiles(ScanContext& context, std::string& message);

}  // namespace vorn

// Which files vornscan examines, and in what order: the scan directory and the
// patterns from the option list, and the walk over the directory queue.
#pragma once

#include <string>

#include "listing/scan_context.h"
#include "scan/scan_options.h"

namespace vorn {

// -dir=V: the scan directory becomes V followed by "/".
void SetScanDirectory(ScanOptions& options, const std::string& value);

// A bare argument of the option list: adds its file part as an include pattern
// and, when it has a directory part, makes that the scan directory.
void AddPatternArgument(ScanOptions& options, const std::string& argument);

// Walks options.scan_directory (breadth first with -r): per directory the
// archives of every kind that is on, then every selected plain file through
// the per-file dispatch.
void WalkScanDirectory(ScanContext& context, const ScanOptions& options);

}  // namespace vorn

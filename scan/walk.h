// Which files vornscan examines, and in what order: the walk over the
// directory queue, from the scan directory and with the patterns that the
// option list set.
#pragma once

#include <string>

#include "listing/scan_context.h"
#include "scan/scan_options.h"

namespace vorn {

// Walks options.scan_directory (breadth first with -r): per directory the
// archives of every kind that is on, then every selected plain file through
// the per-file dispatch. A folder that cannot be read is named in one line
// ("Could not read directory %s"); for a subfolder the walk goes on, for the
// scan directory itself it returns false.
bool WalkScanDirectory(ScanContext& context, const ScanOptions& options);

}  // namespace vorn

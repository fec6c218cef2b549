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
// the per-file dispatch.
void WalkScanDirectory(ScanContext& context, const ScanOptions& options);

}  // namespace vorn

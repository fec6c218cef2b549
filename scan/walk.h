// Which files vornscan examines, and in what order: the walk over the
// directory queue, from the scan directory and with the patterns that the
// option list set.
#pragma once

#include "listing/scan_progress.h"
#include "platform/status.h"
#include "scan/archive_expansion.h"
#include "scan/examination_queue.h"
#include "scan/name_matches.h"
#include "scan/scan_options.h"

namespace vorn {

// Walks options.scan_directory (breadth first with -r): per directory the
// archives of every kind that is on (extracted into `scratch`), then every
// selected plain file, each handed to `queue` in walk order. A folder that
// cannot be read is named in one line ("Could not read directory %s"); for a
// subfolder the walk goes on, for the scan directory itself that line is the
// failure that ends the run. A stop signal ends the walk between files.
// Every file and member that the include patterns select is noted in
// `matches`; the folder it walks, in `folder` for the progress line.
Status WalkScanDirectory(ExaminationQueue& queue, const ScanOptions& options,
                         const ScratchFolders& scratch, NameMatches& matches,
                         WalkedFolder* folder = nullptr);

}  // namespace vorn

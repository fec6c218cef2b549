// Listing the images inside archives: external extractors unpack each archive
// into a private scratch directory, whose files are then listed like plain files.
#pragma once

#include <string>

#include "listing/scan_context.h"
#include "scan/scan_options.h"

namespace vorn {

// Start-up preparation, when any archive kind is on: checks the temp
// directory, makes the scratch directory private and empty. Ends the program
// with status 1 (and its message) when that cannot be done.
void PrepareScratchDirectory(ScanOptions& options);

// Expands and lists the archives of `kind` in `directory` (which ends in "/").
void ExpandArchives(ScanContext& context, const ScanOptions& options,
                    const std::string& directory, ArchiveKind kind);

// Removes what the run left in the scratch directory. Called at the end of a
// run (also an early one).
void FinishScratchDirectory();

}  // namespace vorn

// Listing the images inside archives: the members that the patterns select
// are extracted into the run's private scratch folder, whose files are then
// listed like plain files.
#pragma once

#include <string>
#include <vector>

#include "listing/scan_context.h"
#include "platform/platform.h"
#include "scan/scan_options.h"

namespace vorn {

// What the start-up preparation came to: on failure, the one message that
// ends the run with status 1.
struct ScratchPreparation {
  bool ready = true;
  std::string message;
};

// Start-up preparation, when any archive kind is on: checks the temp
// directory, makes the scratch directory private and empty of files, removes
// the run folders that killed runs left, and makes and locks this run's own.
ScratchPreparation PrepareScratchDirectory(ScanOptions& options);

// True when `name` ends in "." and the extension of `kind`, case ignored,
// however many dots stand before it.
bool IsArchiveOfKind(const std::string& name, ArchiveKind kind);

// Expands and lists the archives of `kind` among `entries`, the walk's
// listing of `directory` (which ends in "/"), in their order.
// False when the scan must end: a stop signal came (stop_signal.h), or a file
// of the scratch folder could not be removed (ScratchFailure).
bool ExpandArchives(ScanContext& context, const ScanOptions& options, const std::string& directory,
                    const std::vector<DirectoryEntry>& entries, ArchiveKind kind);

// The message that ended the archive listing, empty when none did.
const std::string& ScratchFailure();

// Stops using the scratch directory: removes this run's folder and gives up
// its lock. Called once at the end of every run, whatever ended it.
void FinishScratchDirectory();

}  // namespace vorn

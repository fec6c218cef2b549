// Listing the images inside archives: the members that the patterns select
// are extracted into the run's private scratch folder, whose files are then
// listed like plain files.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/run_folder.h"
#include "platform/status.h"
#include "scan/examination_queue.h"
#include "scan/name_matches.h"
#include "scan/scan_options.h"

namespace vorn {

// The run's own folders in the shared scratch directory (temp/VORNINFO.XXX):
// one private folder per run, locked while the run lives, so that scans
// running at the same time, by one user or several, never see or delete each
// other's files. Inside it, "files" receives the members of one archive,
// flat, and "unpack" holds a member while it is extracted. Removed, and the
// lock given up, when the run ends, whatever ended it.
class ScratchFolders {
 public:
  ScratchFolders() = default;
  ScratchFolders(const ScratchFolders&) = delete;
  ScratchFolders& operator=(const ScratchFolders&) = delete;
  ~ScratchFolders();

  bool ready() const { return !run_.path.empty(); }

 private:
  friend Status PrepareScratchDirectory(ScanOptions& options, ScratchFolders& folders);
  friend Status ExpandArchives(ExaminationQueue& queue, const ScanOptions& options,
                               const ScratchFolders& folders, const std::string& directory,
                               const std::vector<DirectoryEntry>& entries, ArchiveKind kind,
                               NameMatches& matches);

  RunFolder run_;        // scratch/run.XXXXXX, removed at the end of the run
  std::string files_;    // run/files
  std::string staging_;  // run/unpack
};

// Start-up preparation, when any archive kind is on: checks the temp
// directory, makes the scratch directory private and empty of files, removes
// the run folders that killed runs left, and makes and locks this run's own.
// options.temp_directory becomes the scratch directory.
Status PrepareScratchDirectory(ScanOptions& options, ScratchFolders& folders);

// True when `name` ends in "." and the extension of `kind`, case ignored,
// however many dots stand before it.
bool IsArchiveOfKind(const std::string& name, ArchiveKind kind);

// Expands and lists the archives of `kind` among `entries`, the walk's
// listing of `directory` (which ends in "/"), in their order. Returns early,
// and ok, when a stop signal came (stop_signal.h); fails when a file of the
// scratch folder could not be removed. Nothing is done when `folders` is not
// ready. Every member that the include patterns select is noted in `matches`.
Status ExpandArchives(ExaminationQueue& queue, const ScanOptions& options,
                      const ScratchFolders& folders, const std::string& directory,
                      const std::vector<DirectoryEntry>& entries, ArchiveKind kind,
                      NameMatches& matches);

}  // namespace vorn

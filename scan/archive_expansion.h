// Listing the images inside archives: the members that the patterns select
// are extracted into the run's private scratch folder, whose files are then
// listed like plain files.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/memory_file.h"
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
// other's files. Inside it, each archive read at the same time as others has
// a slot of two folders: "files.N" receives the members that land on disk,
// flat, and "unpack.N" holds a member while it is extracted. Removed, and the
// lock given up, when the run ends, whatever ended it. With them, the memory
// that the members in flight may fill instead.
class ScratchFolders {
 public:
  ScratchFolders() : memory_(DefaultMemoryBudget()) {}
  ScratchFolders(const ScratchFolders&) = delete;
  ScratchFolders& operator=(const ScratchFolders&) = delete;
  ~ScratchFolders();

  bool ready() const { return !run_.path.empty(); }

  // Shared by the threads that read archives, as the slots are.
  MemoryFiles& memory() const { return memory_; }

  // The folders of one slot: `files` made, `staging` made afresh by each
  // extraction.
  struct Slot {
    std::string files;
    std::string staging;
  };
  // Takes a slot no archive uses, making its folder when it is new. False
  // when that folder cannot be made.
  bool TakeSlot(size_t& slot) const;
  // Gives the slot back, its files folder emptied.
  void GiveSlot(size_t slot) const;
  const Slot& slot(size_t index) const;

 private:
  friend Status PrepareScratchDirectory(ScanOptions& options, ScratchFolders& folders);

  RunFolder run_;  // scratch/run.XXXXXX, removed at the end of the run
  mutable MemoryFiles memory_;
  mutable std::mutex mutex_;
  // Every slot made (the deque keeps their places), and whether in use.
  mutable std::deque<Slot> slots_;
  mutable std::vector<bool> taken_;
};

// Start-up preparation, when any archive kind is on: checks the temp
// directory, makes the scratch directory private and empty of files, removes
// the run folders that killed runs left, and makes and locks this run's own.
// options.temp_directory becomes the scratch directory.
Status PrepareScratchDirectory(ScanOptions& options, ScratchFolders& folders);

// True when `name` ends in "." and the extension of `kind`, case ignored,
// however many dots stand before it.
bool IsArchiveOfKind(const std::string& name, ArchiveKind kind);

// Hands the archives of `kind` among `entries`, the walk's listing of
// `directory` (which ends in "/"), to `queue` in their order, each to be read
// into a slot of `folders` and its members listed. Returns early when a stop
// signal came (stop_signal.h); fails when the listing ended on a failure of
// the run (a file of a slot could not be removed). Nothing is done when
// `folders` is not ready. Every member that the include patterns select is
// noted in `matches` when its archive's entries are appended.
Status ExpandArchives(ExaminationQueue& queue, const ScanOptions& options,
                      const ScratchFolders& folders, const std::string& directory,
                      const std::vector<DirectoryEntry>& entries, ArchiveKind kind,
                      NameMatches& matches);

// Removes every file, link and special file directly in `directory` (its
// subdirectories stay), clearing a read-only file first. Fails when one
// cannot be removed.
Status EmptyDirectory(const std::string& directory);

// What the members of one archive may fill of the file system that holds
// `directory`, a reserve kept free for everything else.
uint64_t SpaceBudget(const std::string& directory);

}  // namespace vorn

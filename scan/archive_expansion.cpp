/*
 * Prepares the shared scratch directory once at start-up, then turns the archives of a directory
 * listing into work for the examination queue. PrepareScratchDirectory has to succeed first, since
 * ExpandArchives does nothing until a run folder exists. Slots inside that folder are taken and
 * given back under one mutex, and the destructor releases the run folder at the end.
 */
#include "scan/archive_expansion.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/extractor.h"
#include "platform/platform.h"
#include "platform/run_folder.h"
#include "platform/stop_signal.h"
#include "refdata/text_clean.h"
#include "scan/options.h"

namespace vorn {

namespace {

// The members of one archive may fill the temp directory's file system up to
// this reserve, which stays free for everything else.
constexpr uint64_t kMinimumReserve = uint64_t{16} << 20;

}  // namespace

uint64_t SpaceBudget(const std::string& directory) {
  uint64_t free = FreeSpace(directory);
  if (free == UINT64_MAX) return free;
  // The reserve is the larger of 16 MiB and a sixteenth of the free space: of 1 GiB free, 64 MiB
  // stay back and 960 MiB may be filled. With 10 MiB free the budget is 0.
  uint64_t reserve = free / 16 > kMinimumReserve ? free / 16 : kMinimumReserve;
  return free > reserve ? free - reserve : 0;
}

Status EmptyDirectory(const std::string& directory) {
  std::vector<std::string> names;
  ListNonDirectoryNames(directory, names);
  for (const std::string& name : names) {
    std::string path = directory + "/" + name;
    ClearReadOnly(path);  // fails, harmlessly, for links and special files
    if (!DeleteFile(path)) {
      return Status::Failure("Error while attempting to remove file " + MessageText(path) + "\n");
    }
  }
  return Status();
}

ScratchFolders::~ScratchFolders() {
  if (run_.path.empty()) return;
  ReleaseRunFolder(run_);
}

bool ScratchFolders::TakeSlot(size_t& slot) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The loop counts in the caller's variable, so when every slot is taken it ends at
  // slots_.size(), which is the index of the slot made below.
  for (slot = 0; slot < slots_.size(); ++slot) {
    if (!taken_[slot]) {
      taken_[slot] = true;
      return true;
    }
  }
  const std::string number = std::to_string(slot);
  Slot made{run_.path + "/files." + number, run_.path + "/unpack." + number};
  // Both lists grow only once the folder exists, so they keep the same length and a failure leaves
  // no half-made slot behind.
  if (!MakeDirectory(made.files, 0700)) return false;
  slots_.push_back(std::move(made));
  taken_.push_back(true);
  return true;
}

void ScratchFolders::GiveSlot(size_t slot) const {
  std::lock_guard<std::mutex> lock(mutex_);
  taken_[slot] = false;
}

const ScratchFolders::Slot& ScratchFolders::slot(size_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The reference may be used after the lock is gone, because push_back on a deque moves no
  // existing element.
  return slots_[index];
}

Status PrepareScratchDirectory(ScanOptions& options, ScratchFolders& folders) {
  DirectoryEntry temp;
  if (!GetAttributes(options.temp_directory, temp) || !temp.directory) {
    return Status::Failure("The temp directory " + MessageText(options.temp_directory) +
                           " could not be located\n");
  }
  const std::string scratch = options.temp_directory + "/" + kScratchDirectoryName;
  const Status no_access =
      Status::Failure("Could not create/access " + MessageText(scratch) + "\n");
  MakeDirectory(scratch, 0700);  // it may exist already

  std::string current;
  if (!CurrentDirectory(current)) return Status::Failure("Current directory string too long\n");
  // Another user's directory, or a link planted in its place, is never used.
  if (!IsPrivateDirectory(scratch)) return no_access;
  // This deletes files, so it has to come after the check that the directory is private.
  if (Status emptied = EmptyDirectory(scratch); !emptied) return emptied;
  RemoveStaleRunFolders(scratch);
  // From here on the option names the scratch directory, also when a later step fails.
  options.temp_directory = scratch;

  if (!CreateRunFolder(scratch, folders.run_)) return no_access;
  PrepareArchiveReaders();
  // The first slot's folder is made at once: a run folder that takes no
  // folder ends the run here.
  size_t slot = 0;
  if (!folders.TakeSlot(slot)) return no_access;
  // Given back at once, so that the first archive finds slot 0 free with its folder already made.
  folders.GiveSlot(slot);
  return Status();
}

bool IsArchiveOfKind(const std::string& name, ArchiveKind kind) {
  return EndsWithIgnoringCase(name, std::string(".") + kArchiveKinds[kind].extension);
}

Status ExpandArchives(ExaminationQueue& queue, const ScanOptions& options,
                      const ScratchFolders& folders, const std::string& directory,
                      const std::vector<DirectoryEntry>& entries, ArchiveKind kind,
                      NameMatches& matches) {
  if (!folders.ready()) return Status();
  for (const DirectoryEntry& archive : entries) {
    if (StopRequested()) return Status();
    if (!queue.status().ok()) return queue.status();
    if (archive.directory || !IsArchiveOfKind(archive.name, kind)) continue;
    ArchiveToExamine to_examine;
    to_examine.kind = kind;
    to_examine.path = directory + archive.name;
    to_examine.listed_name = ListedName(options, directory, archive.name);
    to_examine.folders = &folders;
    to_examine.matches = &matches;
    queue.ExamineArchive(std::move(to_examine));
  }
  return queue.status();
}

}  // namespace vorn

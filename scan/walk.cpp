#include "scan/walk.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/folder.h"
#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "refdata/text_clean.h"
#include "scan/listed_file.h"
#include "scan/options.h"
#include "scan/pattern_match.h"

namespace vorn {

namespace {

// Archives of a kind that is on are listed by the archive expansion, which
// takes every file named "*.zip" (and so on) whatever stands before the dot;
// those files are not listed a second time as plain files.
bool IsExpandedArchive(const ScanOptions& options, const std::string& name) {
  for (int kind = 0; kind < kArchiveKindCount; ++kind) {
    if (options.archive_kinds[kind] && IsArchiveOfKind(name, static_cast<ArchiveKind>(kind))) {
      return true;
    }
  }
  return false;
}

using DirectoryIdentity = std::pair<uint64_t, uint64_t>;  // device, inode

}  // namespace

Status WalkScanDirectory(ExaminationQueue& queue, const ScanOptions& options,
                         const ScratchFolders& scratch, NameMatches& matches,
                         WalkedFolder* walked_folder) {
  // Breadth first: subdirectories join the back of the directory queue. Each directory
  // is walked once, however many links lead to it, so the walk cannot loop.
  std::deque<std::string> directories{options.scan_directory};
  std::set<DirectoryIdentity> walked;
  bool at_start = true;

  std::vector<DirectoryEntry> entries;
  while (!directories.empty()) {
    const std::string directory = std::move(directories.front());
    directories.pop_front();
    if (walked_folder != nullptr) walked_folder->Set(directory);

    // The folder stays open while its files are examined: each is opened
    // relative to it, however deep the folder lies.
    // Shared with the workers that open its files.
    const std::shared_ptr<Folder> open_folder = std::make_shared<Folder>();
    const Folder& folder = *open_folder;
    if (!OpenFolder(directory, *open_folder) || !ListFolder(folder, false, false, entries)) {
      const std::string message = "Could not read directory " + MessageText(directory) + "\n";
      // The scan directory itself: nothing can be scanned. A subfolder: the
      // walk goes on without it.
      if (at_start) return Status::Failure(message);
      RenderedEntry report;
      report.messages = message;
      queue.Report(std::move(report));
      continue;
    }
    if (at_start) {
      DirectoryIdentity start;
      if (FolderIdentity(folder, start.first, start.second)) walked.insert(start);
      at_start = false;
    }

    for (int kind = 0; kind < kArchiveKindCount; ++kind) {
      if (!options.archive_kinds[kind]) continue;
      Status expanded = ExpandArchives(queue, options, scratch, directory, entries,
                                       static_cast<ArchiveKind>(kind), matches);
      if (!expanded) return expanded;
      if (StopRequested()) return Status();
    }

    for (DirectoryEntry& entry : entries) {
      // A stop signal ends the walk between files; so does a failure that
      // ended the listing.
      if (StopRequested() || !queue.status().ok()) return Status();
      if (entry.directory) {
        if (options.recursive && walked.insert({entry.device, entry.inode}).second) {
          directories.push_back(directory + entry.name + "/");
        }
        continue;
      }
      if (!MatchesAny(entry.name, options.include_patterns)) continue;
      matches.Note(entry.name);
      if (MatchesAny(entry.name, options.exclude_patterns)) continue;
      if (IsExpandedArchive(options, entry.name)) continue;

      // A file the listing did not measure may be opened and measured by the
      // worker that examines it, which passes it over as below.
      if (!entry.measured && queue.ExamineUnopened(open_folder, entry, directory + entry.name,
                                                   ListedName(options, directory, entry.name))) {
        continue;
      }
      // Opened relative to the folder, and measured on the open file. When it
      // cannot be opened (unreadable, or gone since the folder was read) the
      // dispatch tries its path and says so; the run's own outputs are passed
      // over.
      FileToExamine file;
      if (!OpenFolderFile(options, folder, entry, ListedName(options, directory, entry.name),
                          file)) {
        continue;
      }
      file.path = directory + entry.name;
      queue.Examine(std::move(file));
    }
  }
  return Status();
}

}  // namespace vorn

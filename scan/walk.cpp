#include "scan/walk.h"

#include <cstdint>
#include <cstdio>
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
#include "scan/archive_expansion.h"
#include "scan/dispatch.h"
#include "scan/examination_queue.h"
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

bool WalkScanDirectory(ScanContext& context, const ScanOptions& options) {
  // Breadth first: subdirectories join the back of the queue. Each directory
  // is walked once, however many links lead to it, so the walk cannot loop.
  std::deque<std::string> queue{options.scan_directory};
  std::set<DirectoryIdentity> walked;
  bool at_start = true;

  std::vector<DirectoryEntry> entries;
  while (!queue.empty()) {
    const std::string directory = std::move(queue.front());
    queue.pop_front();

    // The folder stays open while its files are examined: each is opened
    // relative to it, however deep the folder lies.
    // Shared with the workers that open its files.
    const std::shared_ptr<Folder> open_folder = std::make_shared<Folder>();
    const Folder& folder = *open_folder;
    if (!OpenFolder(directory, *open_folder) || !ListFolder(folder, false, false, entries)) {
      AppendFinishedEntries();  // the message comes after the files before it
      std::printf("Could not read directory %s\n", MessageText(directory).c_str());
      // The scan directory itself: nothing can be scanned. A subfolder: the
      // walk goes on without it.
      if (at_start) return false;
      continue;
    }
    if (at_start) {
      DirectoryIdentity start;
      if (FolderIdentity(folder, start.first, start.second)) walked.insert(start);
      at_start = false;
    }

    for (int kind = 0; kind < kArchiveKindCount; ++kind) {
      if (options.archive_kinds[kind] &&
          !ExpandArchives(context, options, directory, entries, static_cast<ArchiveKind>(kind))) {
        return true;
      }
    }

    for (DirectoryEntry& entry : entries) {
      // A stop signal ends the walk between files.
      if (StopRequested()) return true;
      if (entry.directory) {
        if (options.recursive && walked.insert({entry.device, entry.inode}).second) {
          queue.push_back(directory + entry.name + "/");
        }
        continue;
      }
      if (!MatchesAny(entry.name, options.include_patterns)) continue;
      if (MatchesAny(entry.name, options.exclude_patterns)) continue;
      if (IsExpandedArchive(options, entry.name)) continue;

      // A file the listing did not measure may be opened and measured by the
      // worker that examines it, which passes it over as below.
      if (!entry.measured && ExamineListedFile(open_folder, entry, directory + entry.name,
                                               ListedName(options, directory, entry.name))) {
        continue;
      }
      // Opened relative to the folder, and measured on the open file. When it
      // cannot be opened the dispatch tries its path and says so; a file that
      // is gone, or no longer a file, is passed over.
      FileToExamine file;
      if (!OpenFolderFile(options, folder, entry, ListedName(options, directory, entry.name),
                          file)) {
        continue;
      }
      context.current_path = directory + entry.name;
      context.listing_prefix = std::move(file.listing_prefix);
      if (file.descriptor >= 0) {
        ExamineOpenFile(context, options, file.size, file.descriptor);
      } else {
        ExamineFile(context, options, file.size, false);
      }
    }
  }
  return true;
}

}  // namespace vorn

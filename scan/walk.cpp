#include "scan/walk.h"

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "scan/archive_expansion.h"
#include "scan/dispatch.h"
#include "listing/listing_prefix.h"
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

void WalkScanDirectory(ScanContext& context, const ScanOptions& options) {
  // Breadth first: subdirectories join the back of the queue. Each directory
  // is walked once, however many links lead to it, so the walk cannot loop.
  std::deque<std::string> queue{options.scan_directory};
  std::set<DirectoryIdentity> walked;
  DirectoryEntry start;
  if (GetAttributes(options.scan_directory, start) && start.directory) {
    walked.insert({start.device, start.inode});
  }

  std::vector<DirectoryEntry> entries;
  while (!queue.empty()) {
    const std::string directory = std::move(queue.front());
    queue.pop_front();

    for (int kind = 0; kind < kArchiveKindCount; ++kind) {
      if (options.archive_kinds[kind] &&
          !ExpandArchives(context, options, directory, static_cast<ArchiveKind>(kind))) {
        return;
      }
    }

    // A directory that cannot be read (or does not exist) holds nothing.
    if (!ListDirectory(directory, false, entries)) continue;
    for (const DirectoryEntry& entry : entries) {
      // A stop signal ends the walk between files.
      if (StopRequested()) return;
      if (entry.directory) {
        if (options.recursive && walked.insert({entry.device, entry.inode}).second) {
          queue.push_back(directory + entry.name + "/");
        }
        continue;
      }
      if (!MatchesAny(entry.name, options.include_patterns)) continue;
      if (MatchesAny(entry.name, options.exclude_patterns)) continue;
      if (IsExpandedArchive(options, entry.name)) continue;

      context.current_path = directory + entry.name;
      context.listing_prefix = PlainFilePrefix(entry.name, entry.size, entry.date);
      ExamineFile(context, options, entry.size, false);
    }
  }
}

}  // namespace vorn

#include "scan/archive_expansion.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "listing/listing_prefix.h"
#include "platform/extractor.h"
#include "platform/platform.h"
#include "platform/run_folder.h"
#include "platform/stop_signal.h"
#include "refdata/text_clean.h"
#include "scan/options.h"
#include "scan/pattern_match.h"

namespace vorn {

namespace {

// The members of one archive may fill the temp directory's file system up to
// this reserve, which stays free for everything else.
constexpr uint64_t kMinimumReserve = uint64_t{16} << 20;

uint64_t SpaceBudget(const std::string& directory) {
  uint64_t free = FreeSpace(directory);
  if (free == UINT64_MAX) return free;
  uint64_t reserve = free / 16 > kMinimumReserve ? free / 16 : kMinimumReserve;
  return free > reserve ? free - reserve : 0;
}

// Removes every file, link and special file directly in `directory` (its
// subdirectories stay), clearing a read-only file first. Fails when one
// cannot be removed.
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

// What the walk reports of one archive: that it was examined, and its
// messages.
RenderedEntry ArchiveReport(const ArchiveOutcome& outcome, const std::string& archive) {
  RenderedEntry report;
  report.archives_examined = 1;
  const std::string name = MessageText(archive);
  const std::string program = outcome.program != nullptr ? outcome.program : "";
  switch (outcome.status) {
    case ArchiveStatus::kNotStarted:
      report.messages += "Could not run the extractor " + program + " for " + name + "\n";
      break;
    case ArchiveStatus::kFailed:
      report.messages += "The extractor " + program + " failed on " + name + "\n";
      break;
    case ArchiveStatus::kUnreadable:
      report.messages += "Could not read archive " + name + "\n";
      break;
    case ArchiveStatus::kRead:
    case ArchiveStatus::kStopped: break;
  }
  for (const std::string& member : outcome.failed_members) {
    report.messages += "Could not extract " + MessageText(member) + " from " + name + "\n";
  }
  return report;
}

// Lists every file extracted from `archive_name` into `members_folder`, in
// byte order of the names, then empties the folder again.
Status ListMembers(ExaminationQueue& queue, const ScanOptions& options,
                   const std::string& members_folder, const std::string& archive_path,
                   const std::string& archive_name) {
  std::vector<DirectoryEntry> members;
  ListDirectory(members_folder, true, members);
  for (const DirectoryEntry& member : members) {
    if (StopRequested()) break;
    if (member.directory) continue;
    FileToExamine file;
    file.path = members_folder + "/" + member.name;
    file.listing_prefix = ArchiveMemberPrefix(archive_name, member.name, ListedNameLength(options));
    file.size = member.size;
    file.from_archive = true;
    file.archive = archive_path;
    file.member = member.name;
    queue.Examine(std::move(file));
  }
  // The members are read until their entries are done.
  queue.AppendQueued();
  return EmptyDirectory(members_folder);
}

}  // namespace

ScratchFolders::~ScratchFolders() {
  if (run_.path.empty()) return;
  ReleaseRunFolder(run_);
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
  if (Status emptied = EmptyDirectory(scratch); !emptied) return emptied;
  RemoveStaleRunFolders(scratch);
  options.temp_directory = scratch;

  if (!CreateRunFolder(scratch, folders.run_)) return no_access;
  folders.files_ = folders.run_.path + "/files";
  folders.staging_ = folders.run_.path + "/unpack";
  if (!MakeDirectory(folders.files_, 0700)) return no_access;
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

  // A member is extracted only when the include patterns select it and the
  // exclusions do not: each archive is read once, whatever the patterns.
  auto wanted = [&options, &matches](const std::string& name) {
    if (!MatchesAny(name, options.include_patterns)) return false;
    matches.Note(name);
    return !MatchesAny(name, options.exclude_patterns);
  };
  for (const DirectoryEntry& archive : entries) {
    if (StopRequested()) return Status();
    if (archive.directory || !IsArchiveOfKind(archive.name, kind)) continue;
    const std::string archive_path = directory + archive.name;
    // The archive is read on this thread into the one scratch folder. What
    // came before it is listed first, so that a stop signal during the
    // extraction leaves that listing whole.
    queue.AppendQueued();
    ArchiveOutcome outcome = ExtractMembers(kind, archive_path, folders.staging_, folders.files_,
                                            wanted, SpaceBudget(folders.files_));
    queue.Report(ArchiveReport(outcome, archive_path));
    Status listed = ListMembers(queue, options, folders.files_, archive_path,
                                ListedName(options, directory, archive.name));
    if (!listed) return listed;
  }
  return Status();
}

}  // namespace vorn

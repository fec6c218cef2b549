#include "scan/archive_expansion.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "listing/listing_prefix.h"
#include "platform/extractor.h"
#include "platform/platform.h"
#include "platform/run_folder.h"
#include "platform/stop_signal.h"
#include "refdata/text_clean.h"
#include "scan/dispatch.h"
#include "scan/examination_queue.h"
#include "scan/options.h"
#include "scan/pattern_match.h"

namespace vorn {

namespace {

// The shared scratch directory (temp/VORNINFO.XXX) holds one private folder
// per run, locked while the run lives, so that scans running at the same
// time, by one user or several, never see or delete each other's files.
// Inside it, "files" receives the members of one archive, flat, and "unpack"
// holds a member while it is extracted.
struct ScratchFolders {
  RunFolder run;        // scratch/run.XXXXXX, removed at the end of the run
  std::string files;    // run/files
  std::string staging;  // run/unpack
  std::string failure;  // the message that ended the archive listing
};

ScratchFolders& Folders() {
  static ScratchFolders folders;
  return folders;
}

// The members of one archive may fill the temp directory's file system up to
// this reserve, which stays free for everything else.
constexpr uint64_t kMinimumReserve = uint64_t{16} << 20;

uint64_t SpaceBudget(const std::string& directory) {
  uint64_t free = FreeSpace(directory);
  if (free == UINT64_MAX) return free;
  uint64_t reserve = free / 16 > kMinimumReserve ? free / 16 : kMinimumReserve;
  return free > reserve ? free - reserve : 0;
}

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Removes every file, link and special file directly in `directory` (its
// subdirectories stay), clearing a read-only file first. False, with the
// message, when one cannot be removed.
bool EmptyDirectory(const std::string& directory, std::string& message) {
  std::vector<std::string> names;
  ListNonDirectoryNames(directory, names);
  for (const std::string& name : names) {
    std::string path = directory + "/" + name;
    ClearReadOnly(path);  // fails, harmlessly, for links and special files
    if (!DeleteFile(path)) {
      message = "Error while attempting to remove file " + MessageText(path) + "\n";
      return false;
    }
  }
  return true;
}

void ReportArchive(const ArchiveOutcome& outcome, const std::string& archive) {
  const std::string name = MessageText(archive);
  const std::string program = outcome.program != nullptr ? outcome.program : "";
  switch (outcome.status) {
    case ArchiveStatus::kNotStarted:
      Print("Could not run the extractor " + program + " for " + name + "\n");
      break;
    case ArchiveStatus::kFailed:
      Print("The extractor " + program + " failed on " + name + "\n");
      break;
    case ArchiveStatus::kUnreadable: Print("Could not read archive " + name + "\n"); break;
    case ArchiveStatus::kRead:
    case ArchiveStatus::kStopped: break;
  }
  for (const std::string& member : outcome.failed_members) {
    Print("Could not extract " + MessageText(member) + " from " + name + "\n");
  }
}

// Lists every file extracted from `archive_name`, in byte order of the names,
// then empties the folder again. False when the scan must end.
bool ListMembers(ScanContext& context, const ScanOptions& options,
                 const std::string& archive_name) {
  ScratchFolders& folders = Folders();
  std::vector<DirectoryEntry> members;
  ListDirectory(folders.files, true, members);
  for (const DirectoryEntry& member : members) {
    if (StopRequested()) break;
    if (member.directory) continue;
    context.listing_prefix =
        ArchiveMemberPrefix(archive_name, member.name, ListedNameLength(options));
    context.current_path = folders.files + "/" + member.name;
    ExamineFile(context, options, member.size, true);
  }
  // The members are read until their entries are done.
  AppendFinishedEntries();
  return EmptyDirectory(folders.files, folders.failure) && !StopRequested();
}

}  // namespace

ScratchPreparation PrepareScratchDirectory(ScanOptions& options) {
  auto fail = [](std::string message) { return ScratchPreparation{false, std::move(message)}; };
  DirectoryEntry temp;
  if (!GetAttributes(options.temp_directory, temp) || !temp.directory) {
    return fail("The temp directory " + MessageText(options.temp_directory) +
                " could not be located\n");
  }
  const std::string scratch = options.temp_directory + "/VORNINFO.XXX";
  const std::string no_access = "Could not create/access " + MessageText(scratch) + "\n";
  MakeDirectory(scratch, 0700);  // it may exist already

  std::string current;
  if (!CurrentDirectory(current)) return fail("Current directory string too long\n");
  // Another user's directory, or a link planted in its place, is never used.
  if (!IsPrivateDirectory(scratch)) return fail(no_access);
  std::string message;
  if (!EmptyDirectory(scratch, message)) return fail(message);
  RemoveStaleRunFolders(scratch);
  options.temp_directory = scratch;

  ScratchFolders& folders = Folders();
  if (!CreateRunFolder(scratch, folders.run)) return fail(no_access);
  folders.files = folders.run.path + "/files";
  folders.staging = folders.run.path + "/unpack";
  if (!MakeDirectory(folders.files, 0700)) return fail(no_access);
  return ScratchPreparation();
}

bool IsArchiveOfKind(const std::string& name, ArchiveKind kind) {
  return EndsWithIgnoringCase(name, std::string(".") + kArchiveKinds[kind].extension);
}

bool ExpandArchives(ScanContext& context, const ScanOptions& options, const std::string& directory,
                    const std::vector<DirectoryEntry>& entries, ArchiveKind kind) {
  const ScratchFolders& folders = Folders();
  if (folders.run.path.empty()) return true;

  // A member is extracted only when the include patterns select it and the
  // exclusions do not: each archive is read once, whatever the patterns.
  auto wanted = [&options](const std::string& name) {
    return MatchesAny(name, options.include_patterns) &&
           !MatchesAny(name, options.exclude_patterns);
  };
  for (const DirectoryEntry& archive : entries) {
    if (StopRequested()) return false;
    if (archive.directory || !IsArchiveOfKind(archive.name, kind)) continue;
    const std::string archive_path = directory + archive.name;
    // What came before the archive is listed before it is read: its messages
    // follow, and a stop signal during the extraction leaves that listing
    // whole.
    AppendFinishedEntries();
    ++context.archives_examined;
    ArchiveOutcome outcome = ExtractMembers(kind, archive_path, folders.staging, folders.files,
                                            wanted, SpaceBudget(folders.files));
    ReportArchive(outcome, archive_path);
    if (!ListMembers(context, options, ListedName(options, directory, archive.name))) return false;
  }
  return true;
}

const std::string& ScratchFailure() { return Folders().failure; }

void FinishScratchDirectory() {
  ScratchFolders& folders = Folders();
  if (folders.run.path.empty()) return;
  ReleaseRunFolder(folders.run);
  folders.files.clear();
  folders.staging.clear();
}

}  // namespace vorn

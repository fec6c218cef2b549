#include "scan/archive_expansion.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/extractor.h"
#include "platform/platform.h"
#include "scan/dispatch.h"
#include "listing/listing_prefix.h"
#include "scan/pattern_match.h"

namespace vorn {

namespace {

static_assert(kExtractorCount == kArchiveKindCount, "one extractor per archive kind");

// The shared scratch directory (temp/VORNINFO.XXX) holds one private folder
// per run, so that scans running at the same time, by one user or several,
// never see or delete each other's files. Inside it, "files" receives the
// members of one archive, flat, and "unpack" is the extractor's staging folder.
struct ScratchFolders {
  std::string run;       // scratch/run.XXXXXX, removed at the end of the run
  std::string files;     // run/files
  std::string staging;   // run/unpack
};

ScratchFolders& Folders() {
  static ScratchFolders folders;
  return folders;
}

[[noreturn]] void Fail(const char* format, const std::string& value) {
  std::printf(format, value.c_str());
  std::exit(1);
}

// Removes every file, link and special file directly in `directory` (its
// subdirectories stay), clearing a read-only file first. A file that cannot
// be removed ends the run.
void EmptyDirectory(const std::string& directory) {
  std::vector<std::string> names;
  ListNonDirectoryNames(directory, names);
  for (const std::string& name : names) {
    std::string path = directory + "/" + name;
    ClearReadOnly(path);  // fails, harmlessly, for links and special files
    if (!DeleteFile(path)) Fail("Error while attempting to remove file %s\n", path);
  }
}

void RemoveRunFolder() {
  ScratchFolders& folders = Folders();
  if (folders.run.empty()) return;
  RemoveTree(folders.run);
  RemoveTreeOnTermination("");
  folders = ScratchFolders();
}

bool EndsWithExtension(const std::string& name, const char* extension) {
  std::string suffix = std::string(".") + extension;
  if (name.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = name[name.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

void ReportExtractor(ExtractStatus status, const Extractor& extractor, const std::string& archive) {
  if (status == ExtractStatus::kNotStarted) {
    std::printf("Could not run the extractor %s for %s\n", extractor.program, archive.c_str());
  } else {
    std::printf("The extractor %s failed on %s\n", extractor.program, archive.c_str());
  }
}

// Lists every file that the extractor left for `archive_name`, then empties
// the folder again.
void ListMembers(ScanContext& context, const ScanOptions& options, const std::string& archive_name) {
  const std::string& files = Folders().files;
  std::vector<DirectoryEntry> members;
  ListDirectory(files, true, members);
  for (const DirectoryEntry& member : members) {
    if (member.directory) continue;
    // The include patterns were applied when unpacking.
    if (MatchesAny(member.name, options.exclude_patterns)) continue;
    ++context.archive_files_examined;
    context.listing_prefix = ArchiveMemberPrefix(archive_name, member.name);
    context.current_path = files + "/" + member.name;
    ExamineFile(context, options, member.size, true);
  }
  EmptyDirectory(files);
}

}  // namespace

void PrepareScratchDirectory(ScanOptions& options) {
  DirectoryEntry temp;
  if (!GetAttributes(options.temp_directory, temp) || !temp.directory) {
    Fail("The temp directory %s could not be located\n", options.temp_directory);
  }
  const std::string scratch = options.temp_directory + "/VORNINFO.XXX";
  MakeDirectory(scratch, 0700);  // it may exist already

  std::string current;
  if (!CurrentDirectory(current)) {
    std::fputs("Current directory string too long\n", stdout);
    std::exit(1);
  }
  // Another user's directory, or a link planted in its place, is never used.
  if (!IsPrivateDirectory(scratch)) Fail("Could not create/access %s\n", scratch);
  EmptyDirectory(scratch);
  options.temp_directory = scratch;

  ScratchFolders& folders = Folders();
  std::string run = scratch + "/run.XXXXXX";
  if (!MakeUniqueDirectory(run)) Fail("Could not create/access %s\n", scratch);
  folders.run = run;
  folders.files = run + "/files";
  folders.staging = run + "/unpack";
  // The run's folder goes also when the run ends early, and when it is
  // stopped by SIGINT or SIGTERM.
  std::atexit(RemoveRunFolder);
  RemoveTreeOnTermination(run);
  if (!MakeDirectory(folders.files, 0700)) Fail("Could not create/access %s\n", scratch);
}

void ExpandArchives(ScanContext& context, const ScanOptions& options,
                    const std::string& directory, ArchiveKind kind) {
  const ScratchFolders& folders = Folders();
  if (folders.run.empty()) return;
  const Extractor& extractor = kExtractors[kind];
  std::vector<DirectoryEntry> entries;
  if (!ListDirectory(directory, false, entries)) return;

  for (const DirectoryEntry& archive : entries) {
    if (archive.directory || !EndsWithExtension(archive.name, extractor.extension)) continue;
    ++context.archives_examined;
    const std::string archive_path = directory + archive.name;
    bool reported = false;
    for (const std::string& pattern : options.include_patterns) {
      ExtractStatus status =
          ExtractMembers(kind, archive_path, folders.staging, folders.files,
                         [&pattern](const std::string& name) { return MatchesPattern(name, pattern); });
      if (status != ExtractStatus::kDone && !reported) {
        ReportExtractor(status, extractor, archive_path);
        reported = true;
      }
    }
    ListMembers(context, options, archive.name);
  }
}

void FinishScratchDirectory() { RemoveRunFolder(); }

}  // namespace vorn

// Reading an archive by its kind's reader into a private staging folder, and
// landing each completed member under its base name (extractor.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/archive_members.h"
#include "platform/extractor.h"
#include "platform/platform.h"

namespace vorn {

std::string MemberBaseName(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A NUL byte (a JSON member list may spell one) would end the name early
  // when it is handed to the system: the file would land under a name other
  // than the one the patterns were asked about.
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos) {
    return "";
  }
  return std::string(name);
}

bool LandMember(const MemberFolders& folders, const char* staged_name, const std::string& name) {
  if (renameat(folders.staging.get(), staged_name, folders.destination.get(), name.c_str()) != 0) {
    unlinkat(folders.staging.get(), staged_name, 0);
    return false;
  }
  fchmodat(folders.destination.get(), name.c_str(), S_IRUSR | S_IWUSR, 0);
  return true;
}

void HandOverLanded(const MemberFolders& folders, const std::string& name, uint64_t size) {
  if (folders.sink == nullptr) return;
  ExtractedMember member;
  member.name = name;
  member.size = size;
  member.landed = OwnedDescriptor(
      openat(folders.destination.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  folders.sink->take(std::move(member));
}

bool MemberFolders::OpenStaging() {
  if (staging) return true;
  RemoveTree(staging_path);
  if (!MakeDirectory(staging_path, 0700)) return false;
  staging =
      OwnedDescriptor(open(staging_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return static_cast<bool>(staging);
}

ArchiveOutcome ExtractMembers(ArchiveKind kind, const std::string& archive_path,
                              const std::string& staging_directory,
                              const std::string& destination_directory,
                              const std::function<bool(const std::string&)>& wanted,
                              uint64_t space_budget, const MemberSink* sink) {
  ArchiveOutcome outcome;
  MemberFolders folders;
  folders.staging_path = staging_directory;
  folders.budget = space_budget;
  folders.sink = sink;
  folders.destination = OwnedDescriptor(
      open(destination_directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const bool in_process = kArchiveKinds[kind].reader == ArchiveReader::kInProcess;
  // An external reader always unpacks into the staging folder.
  if (!folders.destination || (!in_process && !folders.OpenStaging())) {
    outcome.status = ArchiveStatus::kUnreadable;
  } else if (in_process) {
    outcome = ReadArchiveInProcess(kind, archive_path, folders, wanted);
  } else {
    outcome = ReadArchiveExternally(kind, archive_path, staging_directory, folders, wanted);
  }
  if (folders.staging) {
    folders.staging.Reset();
    RemoveTree(staging_directory);
  }
  return outcome;
}

void PrepareArchiveReaders() {
  // The zone the C library takes when TZ is unset (a leading ":" names a
  // file of zone rules).
  setenv("TZ", ":/etc/localtime", 0);
  tzset();
}

uint64_t FreeSpace(const std::string& directory) {
  struct statvfs fs;
  if (statvfs(directory.c_str(), &fs) != 0) return UINT64_MAX;
  return static_cast<uint64_t>(fs.f_bavail) * static_cast<uint64_t>(fs.f_frsize);
}

}  // namespace vorn

// Archives read by an external program (archive_members.h): its lister names
// the members as JSON, and its extractor unpacks each wanted member alone, by
// index, into the empty staging folder. The archive's name follows "--" and no
// member name or pattern is ever handed to a program, so nothing a user typed
// or an archive holds can be read as an option or a wildcard.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/archive_members.h"
#include "platform/folder_names_posix.h"
#include "platform/member_list_json.h"
#include "platform/platform.h"
#include "platform/stop_signal.h"

namespace vorn {
namespace {

constexpr const char* kListName = "members.json";
constexpr const char* kUnpackName = "unpack";
constexpr const char* kStagedName = "member";

// A path handed to a program as an operand: one that begins with "-" would be
// read as an option, so it is written "./-...".
std::string OperandPath(const std::string& path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::FILE* file = OpenRegularFile(path);
  if (file == nullptr) return false;
  char buffer[1 << 14];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  bool read = std::ferror(file) == 0;
  std::fclose(file);
  return read;
}

// Moves the one regular file that the extractor left below the folder `dir_fd`
// to `staged_name` in `staging_fd`, walking subfolders without following
// links. False when there is none.
bool TakeExtractedFile(int dir_fd, int staging_fd, int depth) {
  if (depth > 16) return false;
  std::vector<std::string> names;
  if (!ReadFolderNames(dir_fd, names)) return false;
  for (const std::string& name : names) {
    struct stat st;
    if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode)) {
      return renameat(dir_fd, name.c_str(), staging_fd, kStagedName) == 0;
    }
    if (S_ISDIR(st.st_mode)) {
      if ((st.st_mode & S_IRWXU) != S_IRWXU) {
        fchmodat(dir_fd, name.c_str(), (st.st_mode & 07777) | S_IRWXU, 0);
      }
      int sub_fd = openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub_fd < 0) continue;
      bool taken = TakeExtractedFile(sub_fd, staging_fd, depth + 1);
      close(sub_fd);
      if (taken) return true;
    }
  }
  return false;
}

}  // namespace

ArchiveOutcome ReadArchiveExternally(ArchiveKind kind, const std::string& archive_path,
                                     const std::string& staging_directory, MemberFolders& folders,
                                     const std::function<bool(const std::string&)>& wanted) {
  const ArchiveKindInfo& info = kArchiveKinds[kind];
  ArchiveOutcome outcome;
  const std::string archive = OperandPath(archive_path);

  ChildSettings list_settings;
  list_settings.output_path = staging_directory + "/" + kListName;
  bool started = false;
  int status = RunProgram(info.lister, {"-j", "--", archive}, started, list_settings);
  std::string json;
  std::vector<ListedMember> members;
  if (StopRequested()) {
    outcome.status = ArchiveStatus::kStopped;
    return outcome;
  }
  if (!started || status != 0 || !ReadWholeFile(list_settings.output_path, json) ||
      !ParseMemberList(json, members)) {
    outcome.status = started ? ArchiveStatus::kFailed : ArchiveStatus::kNotStarted;
    outcome.program = info.lister;
    return outcome;
  }
  unlinkat(folders.staging_fd, kListName, 0);

  const std::string unpack = staging_directory + "/" + kUnpackName;
  for (const ListedMember& member : members) {
    std::string name = MemberBaseName(member.path);
    if (!member.plain_file || name.empty() || !wanted(name)) continue;
    if (member.size > folders.budget) {
      outcome.failed_members.push_back(name);
      continue;
    }
    RemoveTree(unpack);
    if (!MakeDirectory(unpack, 0700)) {
      outcome.failed_members.push_back(name);
      continue;
    }
    // -q: no progress lines; -f: never a question; -nr: an archive inside stays
    // a file; -D: no containing folder; -k skip: no resource-fork side files;
    // -p "": an encrypted member fails at once instead of asking; -i: the
    // operand after the archive is an index. No file the extractor writes may
    // pass the budget.
    ChildSettings settings;
    settings.file_size_limit = folders.budget > 0 ? folders.budget : 1;
    status = RunProgram(info.extractor,
                        {"-q", "-f", "-nr", "-D", "-k", "skip", "-p", "", "-i", "-o",
                         OperandPath(unpack), "--", archive, std::to_string(member.index)},
                        started, settings);
    if (StopRequested()) {
      outcome.status = ArchiveStatus::kStopped;
      break;
    }
    if (!started) {
      outcome.status = ArchiveStatus::kNotStarted;
      outcome.program = info.extractor;
      break;
    }
    int unpack_fd = open(unpack.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool taken =
        status == 0 && unpack_fd >= 0 && TakeExtractedFile(unpack_fd, folders.staging_fd, 0);
    if (unpack_fd >= 0) close(unpack_fd);
    struct stat st;
    if (taken && fstatat(folders.staging_fd, kStagedName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        static_cast<uint64_t>(st.st_size) == member.size &&
        static_cast<uint64_t>(st.st_size) <= folders.budget &&
        LandMember(folders, kStagedName, name)) {
      folders.budget -= static_cast<uint64_t>(st.st_size);
      continue;
    }
    unlinkat(folders.staging_fd, kStagedName, 0);
    outcome.failed_members.push_back(name);
  }
  RemoveTree(unpack);
  return outcome;
}

}  // namespace vorn

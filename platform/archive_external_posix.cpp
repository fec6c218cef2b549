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
#include "platform/member_list_json.h"
#include "platform/owned_file.h"
#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "platform/tree_walk_posix.h"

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
  OwnedFile file(OpenRegularFile(path));
  if (!file) return false;
  char buffer[1 << 14];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, got);
  return std::ferror(file.get()) == 0;
}

// Moves the one regular file that the extractor left below the folder
// `unpack` (in the member's folders) to kStagedName in the staging folder.
bool TakeExtractedFile(const std::string& unpack, const MemberFolders& folders) {
  OwnedDescriptor unpack_fd(open(unpack.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return unpack_fd && TakeFirstFile(unpack_fd.get(), folders.staging.get(), kStagedName);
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
  const ChildExit listed = RunProgram(info.lister, {"-j", "--", archive}, list_settings);
  std::string json;
  std::vector<ListedMember> members;
  if (StopRequested()) {
    outcome.status = ArchiveStatus::kStopped;
    return outcome;
  }
  if (!listed.started || listed.status != 0 || !ReadWholeFile(list_settings.output_path, json) ||
      !ParseMemberList(json, members)) {
    outcome.status = listed.started ? ArchiveStatus::kFailed : ArchiveStatus::kNotStarted;
    outcome.program = info.lister;
    return outcome;
  }
  unlinkat(folders.staging.get(), kListName, 0);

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
    const ChildExit extracted =
        RunProgram(info.extractor,
                   {"-q", "-f", "-nr", "-D", "-k", "skip", "-p", "", "-i", "-o",
                    OperandPath(unpack), "--", archive, std::to_string(member.index)},
                   settings);
    if (StopRequested()) {
      outcome.status = ArchiveStatus::kStopped;
      break;
    }
    if (!extracted.started) {
      outcome.status = ArchiveStatus::kNotStarted;
      outcome.program = info.extractor;
      break;
    }
    const bool taken = extracted.status == 0 && TakeExtractedFile(unpack, folders);
    struct stat st;
    if (taken && fstatat(folders.staging.get(), kStagedName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        static_cast<uint64_t>(st.st_size) == member.size &&
        static_cast<uint64_t>(st.st_size) <= folders.budget &&
        LandMember(folders, kStagedName, name)) {
      folders.budget -= static_cast<uint64_t>(st.st_size);
      HandOverLanded(folders, name, static_cast<uint64_t>(st.st_size));
      continue;
    }
    unlinkat(folders.staging.get(), kStagedName, 0);
    outcome.failed_members.push_back(name);
  }
  RemoveTree(unpack);
  return outcome;
}

}  // namespace vorn

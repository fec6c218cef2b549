// Unpacking archives with a host program into a private staging folder, and
// keeping only the regular files wanted, flat (extractor.h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/extractor.h"
#include "platform/platform.h"

namespace vorn {

// One program reads all five kinds. -q: no progress lines; -f: a later member
// of the same name replaces an earlier one, never a question; -nr: an archive
// inside the archive stays a file; -D: no extra containing folder; -k skip: no
// resource-fork side files that would look like members; -p "": an encrypted
// archive fails at once instead of stopping the scan at a password prompt.
const Extractor kExtractors[kExtractorCount] = {
    {"zip", "unar", {"-q", "-f", "-nr", "-D", "-k", "skip", "-p", "", "-o", nullptr}},
    {"lha", "unar", {"-q", "-f", "-nr", "-D", "-k", "skip", "-p", "", "-o", nullptr}},
    {"lzh", "unar", {"-q", "-f", "-nr", "-D", "-k", "skip", "-p", "", "-o", nullptr}},
    {"arj", "unar", {"-q", "-f", "-nr", "-D", "-k", "skip", "-p", "", "-o", nullptr}},
    {"rar", "unar", {"-q", "-f", "-nr", "-D", "-k", "skip", "-p", "", "-o", nullptr}},
};

namespace {

// A path handed to a program as an operand: one that begins with "-" would be
// read as an option, so it is written "./-...".
std::string OperandPath(const std::string& path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

// Moves the wanted regular files below the folder `dir_fd` into
// `destination_fd`, walking subfolders (never through links) in byte order of
// their names.
void MoveWantedFiles(int dir_fd, int destination_fd,
                     const std::function<bool(const std::string&)>& wanted) {
  int list_fd = dup(dir_fd);
  if (list_fd < 0) return;
  DIR* dir = fdopendir(list_fd);
  if (dir == nullptr) {
    close(list_fd);
    return;
  }
  std::vector<std::string> names;
  while (struct dirent* found = readdir(dir)) {
    std::string name = found->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(dir);
  std::sort(names.begin(), names.end());

  for (const std::string& name : names) {
    struct stat st;
    if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // A folder unpacked without the owner's permissions is still searched.
      if ((st.st_mode & S_IRWXU) != S_IRWXU) {
        fchmodat(dir_fd, name.c_str(), (st.st_mode & 07777) | S_IRWXU, 0);
      }
      int sub_fd = openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub_fd < 0) continue;
      MoveWantedFiles(sub_fd, destination_fd, wanted);
      close(sub_fd);
    } else if (S_ISREG(st.st_mode) && wanted(name)) {
      if (renameat(dir_fd, name.c_str(), destination_fd, name.c_str()) == 0) {
        fchmodat(destination_fd, name.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR, 0);
      }
    }
    // Links, devices, FIFOs and sockets stay behind and go with the folder.
  }
}

}  // namespace

ExtractStatus ExtractMembers(int kind, const std::string& archive_path,
                             const std::string& staging_directory,
                             const std::string& destination_directory,
                             const std::function<bool(const std::string&)>& wanted) {
  const Extractor& extractor = kExtractors[kind];
  RemoveTree(staging_directory);
  if (!MakeDirectory(staging_directory, 0700)) return ExtractStatus::kFailed;

  std::vector<std::string> arguments;
  for (const char* const* argument = extractor.arguments; *argument != nullptr; ++argument) {
    arguments.emplace_back(*argument);
  }
  arguments.push_back(OperandPath(staging_directory));
  arguments.emplace_back("--");
  arguments.push_back(OperandPath(archive_path));
  bool started = false;
  int status = RunProgram(extractor.program, arguments, started);
  ExtractStatus result = !started     ? ExtractStatus::kNotStarted
                         : status == 0 ? ExtractStatus::kDone
                                       : ExtractStatus::kFailed;

  int staging_fd = open(staging_directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int destination_fd =
      open(destination_directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (staging_fd >= 0 && destination_fd >= 0) MoveWantedFiles(staging_fd, destination_fd, wanted);
  if (staging_fd >= 0) close(staging_fd);
  if (destination_fd >= 0) close(destination_fd);
  RemoveTree(staging_directory);
  return result;
}

}  // namespace vorn

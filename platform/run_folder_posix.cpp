// Run folders held by flock on the open folder (run_folder.h). The lock goes
// with the process however it ends, even by SIGKILL; the descriptor is
// close-on-exec, so no child holds it.
#include "platform/run_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "platform/folder_names_posix.h"
#include "platform/platform.h"

namespace vorn {
namespace {

constexpr const char kPrefix[] = "run.";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;

bool IsRunFolderName(const std::string& name) {
  return name.size() == kPrefixLength + 6 && name.compare(0, kPrefixLength, kPrefix) == 0;
}

// Opens the folder `name` in `parent_fd` (not through a link) and takes its
// lock without waiting. None when it is no folder or another run holds it.
OwnedDescriptor LockFolder(int parent_fd, const char* name) {
  OwnedDescriptor fd(openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd && flock(fd.get(), LOCK_EX | LOCK_NB) != 0) fd.Reset();
  return fd;
}

}  // namespace

void RemoveStaleRunFolders(const std::string& scratch) {
  OwnedDescriptor scratch_fd(
      open(scratch.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!scratch_fd) return;
  std::vector<std::string> names;
  if (!ReadFolderNames(scratch_fd.get(), names)) return;
  for (const std::string& name : names) {
    if (!IsRunFolderName(name)) continue;
    OwnedDescriptor held = LockFolder(scratch_fd.get(), name.c_str());
    // Held by us now: no run can take it while it goes.
    if (held) RemoveTree(scratch + "/" + name);
  }
}

bool CreateRunFolder(const std::string& scratch, RunFolder& folder) {
  // A starting run that clears stale folders may see this one before its
  // lock is taken and remove it; then the next name is tried.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string path = scratch + "/" + kPrefix + "XXXXXX";
    if (!MakeUniqueDirectory(path)) return false;
    OwnedDescriptor fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) continue;
    struct stat held, named;
    if (flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && fstat(fd.get(), &held) == 0 &&
        lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      folder.removal = RemoveTreeOnSignal(path);
      folder.path = std::move(path);
      folder.lock = std::move(fd);
      return true;
    }
  }
  return false;
}

void ReleaseRunFolder(RunFolder& folder) {
  folder.removal.Disarm();
  if (!folder.path.empty()) RemoveTree(folder.path);
  folder = RunFolder();
}

}  // namespace vorn

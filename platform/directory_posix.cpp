// Directory search on POSIX: entries in byte order of their names, links
// followed, only regular files and directories (platform.h, folder.h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/folder.h"
#include "platform/folder_names_posix.h"
#include "platform/long_path_posix.h"
#include "platform/owned_file.h"
#include "platform/platform.h"
#include "platform/tree_walk_posix.h"

namespace vorn {
namespace {

void FillAttributes(const struct stat& st, DirectoryEntry& entry) {
  entry.directory = S_ISDIR(st.st_mode);
  entry.size = entry.directory ? 0 : static_cast<uint64_t>(st.st_size);
  entry.read_only = (st.st_mode & S_IWUSR) == 0;
  entry.device = static_cast<uint64_t>(st.st_dev);
  entry.inode = static_cast<uint64_t>(st.st_ino);
  std::time_t modified = st.st_mtime;
  entry.modified = static_cast<int64_t>(modified);
  std::tm local{};
  if (localtime_r(&modified, &local) != nullptr) {
    entry.date.day = local.tm_mday;
    entry.date.month = local.tm_mon + 1;
    entry.date.years_since_1900 = local.tm_year;
  }
}

bool IsListable(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode); }

}  // namespace

bool OpenFolder(const std::string& path, Folder& folder) {
  OwnedDescriptor fd(OpenPath(path.empty() ? "." : path, O_RDONLY | O_DIRECTORY));
  if (!fd) return false;
  folder.Adopt(std::move(fd));
  return true;
}

bool FolderIdentity(const Folder& folder, uint64_t& device, uint64_t& inode) {
  struct stat st;
  if (::fstat(folder.handle(), &st) != 0) return false;
  device = static_cast<uint64_t>(st.st_dev);
  inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

bool ListFolder(const Folder& folder, bool include_hidden, bool measure_files,
                std::vector<DirectoryEntry>& entries) {
  entries.clear();
  if (!folder.is_open()) return false;
  // The search reads through a second handle, which it closes; the folder's
  // own stays open for opening its files.
  OwnedDescriptor search(::openat(folder.handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!search) return false;
  DIR* dir = fdopendir(search.get());
  if (dir == nullptr) return false;
  search.Release();  // closed with `dir`
  while (struct dirent* found = readdir(dir)) {
    std::string name = found->d_name;
    if (name == "." || name == "..") continue;
    bool hidden = name[0] == '.';
    if (hidden && !include_hidden) continue;
    DirectoryEntry entry;
    if (!measure_files && found->d_type == DT_REG) {
      entry.measured = false;
    } else {
      struct stat st;
      // Links are followed; a dangling one fails here and is left out.
      if (fstatat(folder.handle(), name.c_str(), &st, 0) != 0 || !IsListable(st)) continue;
      FillAttributes(st, entry);
    }
    entry.name = std::move(name);
    entry.hidden = hidden;
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  // std::string compares as unsigned bytes: the same order on every machine.
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return true;
}

int OpenFileInFolder(const Folder& folder, DirectoryEntry& entry) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer (one may have
  // taken the file's place since the search). Reads from a regular file never
  // wait, so it changes nothing for them.
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  // The search saw a regular file under this very name: opened without
  // following a link, nothing but what stands there now can be reached.
  if (!entry.measured) flags |= O_NOFOLLOW;
  OwnedDescriptor fd(::openat(folder.handle(), entry.name.c_str(), flags));
  struct stat st;
  if (!fd) {
    if (!entry.measured && fstatat(folder.handle(), entry.name.c_str(), &st, 0) == 0 &&
        IsListable(st)) {
      FillAttributes(st, entry);
      entry.measured = true;
    }
    return -1;
  }
  // One look at the open file: it is still a regular file, and for an
  // unmeasured entry its size and date.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  if (!entry.measured) {
    FillAttributes(st, entry);
    entry.measured = true;
  }
  return fd.Release();
}

std::FILE* StreamOfFile(int descriptor) {
  std::FILE* stream = fdopen(descriptor, "rb");
  if (stream == nullptr) {
    ::close(descriptor);
    return nullptr;
  }
  std::setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

void CloseFile(int descriptor) { ::close(descriptor); }

bool ListDirectory(const std::string& directory, bool include_hidden,
                   std::vector<DirectoryEntry>& entries) {
  entries.clear();
  Folder folder;
  return OpenFolder(directory, folder) && ListFolder(folder, include_hidden, true, entries);
}

bool ListNonDirectoryNames(const std::string& directory, std::vector<std::string>& names) {
  names.clear();
  OwnedDescriptor fd(OpenPath(directory.empty() ? "." : directory, O_RDONLY | O_DIRECTORY));
  if (!fd) return false;
  const bool read = ReadFolderNames(fd.get(), names);
  // The link itself, never its target: only real directories go.
  std::erase_if(names, [&fd](const std::string& name) {
    struct stat st;
    return fstatat(fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode);
  });
  return read;
}

bool MakeUniqueDirectory(std::string& path_template) {
  // mkdtemp makes the directory with mode 0700 under a name nobody else holds.
  return mkdtemp(path_template.data()) != nullptr;
}

bool RemoveTree(const std::string& path) { return RemoveTreeAt(AT_FDCWD, path.c_str()); }

bool GetAttributes(const std::string& path, DirectoryEntry& attributes) {
  struct stat st;
  if (!StatPath(path, st)) return false;
  std::string::size_type slash = path.find_last_of('/');
  attributes.name = slash == std::string::npos ? path : path.substr(slash + 1);
  attributes.hidden = !attributes.name.empty() && attributes.name[0] == '.';
  FillAttributes(st, attributes);
  return true;
}

}  // namespace vorn

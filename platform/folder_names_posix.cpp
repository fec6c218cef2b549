#include "platform/folder_names_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace vorn {

bool ReadFolderNames(int folder_fd, std::vector<std::string>& names) {
  names.clear();
  const int list_fd = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
  if (list_fd < 0) return false;
  DIR* dir = ::fdopendir(list_fd);
  if (dir == nullptr) {
    ::close(list_fd);
    return false;
  }
  // The copy shares the folder's reading position with `folder_fd`.
  ::rewinddir(dir);
  while (struct dirent* found = ::readdir(dir)) {
    std::string name = found->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  // std::string compares as unsigned bytes: the same order on every machine.
  std::sort(names.begin(), names.end());
  return true;
}

}  // namespace vorn

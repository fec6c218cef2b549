// Inside platform/ only: the names that an open folder holds.
#pragma once

#include <string>
#include <vector>

namespace vorn {

// The names in the folder open as `folder_fd`, "." and ".." left out, in byte
// order. The folder is read from its start through a copy of the descriptor;
// `folder_fd` stays open. False when the folder cannot be read.
bool ReadFolderNames(int folder_fd, std::vector<std::string>& names);

}  // namespace vorn

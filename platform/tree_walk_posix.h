// Inside platform/ only: the one walk of a folder's tree, never following a
// link, by calls that are safe in a signal handler (no allocation, no locks),
// so that the handler removes a tree as the run itself does. At most
// kOpenFolders folders of a tree are held open at a time: a folder deeper than
// that, or one that cannot be opened for want of descriptors, is moved up to
// the top of the tree and walked from there, so a tree of any depth is walked
// whole in bounded memory and descriptors.
#pragma once

namespace vorn {

inline constexpr int kOpenFolders = 16;

// Removes `name` in the folder open as `parent_fd` (AT_FDCWD: `name` is a
// path) and, when it is a folder, everything below it: a link is deleted,
// never its target. A folder without its owner's read, write or search bit is
// given them first, so that it can be emptied. True when it is gone (or was
// never there).
bool RemoveTreeAt(int parent_fd, const char* name);

// Moves the first regular file found below the folder open as `folder_fd`,
// at any depth, to `to_name` in the folder open as `to_fd`; folders below
// `folder_fd` may move up in it. False when there is none, or it could not be
// moved.
bool TakeFirstFile(int folder_fd, int to_fd, const char* to_name);

}  // namespace vorn

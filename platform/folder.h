// A folder held open by its handle while it is searched: its entries are
// listed through the handle and its files opened relative to it, so that a
// path is never looked up again for each file, and a folder deeper than the
// system's path limit is searched like any other.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/owned_file.h"
#include "platform/platform.h"

namespace vorn {

class Folder {
 public:
  bool is_open() const { return static_cast<bool>(handle_); }
  int handle() const { return handle_.get(); }
  void Close() { handle_.Reset(); }

  // Takes over `handle` (an open folder), closing what this held.
  void Adopt(OwnedDescriptor handle) { handle_ = std::move(handle); }

 private:
  OwnedDescriptor handle_;
};

// Opens the folder `path` (links followed, any length). False when it does
// not exist, is no folder, or cannot be read.
bool OpenFolder(const std::string& path, Folder& folder);

// The device and inode of the open folder.
bool FolderIdentity(const Folder& folder, uint64_t& device, uint64_t& inode);

// The entries of the open folder, as ListDirectory (platform.h) gives them.
// Unless `measure_files`, an entry that the search reports as a regular file
// under its own name (no link) is returned unmeasured, to be measured when it
// is opened. False (and no entries) when the folder cannot be read.
bool ListFolder(const Folder& folder, bool include_hidden, bool measure_files,
                std::vector<DirectoryEntry>& entries);

// Opens the regular file `entry` (as ListFolder gave it) of the open folder for
// binary reading, relative to the folder's handle; never blocks on a FIFO or
// device. An unmeasured entry is opened without following a link (it was no
// link), and measured on the open file; one that cannot be opened is
// measured by its name, and stays unmeasured when it is gone or no longer a
// regular file or folder. A measured entry is checked to be a regular file
// still. Returns the file's descriptor (closed on exec), -1 when it cannot be
// opened. It is read by position (positioned_read.h) until a stream is needed.
int OpenFileInFolder(const Folder& folder, DirectoryEntry& entry);

// An unbuffered stream for binary reading over the open file `descriptor`,
// which it takes over (and closes when it cannot be made). Null on failure.
std::FILE* StreamOfFile(int descriptor);

// Closes the open file `descriptor`.
void CloseFile(int descriptor);

}  // namespace vorn

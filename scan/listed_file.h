// One file as the walk or the archive listing hands it to the examination:
// its path and listing prefix, and the file itself when the walk opened it
// (or the folder it is to be opened in). The file owns what it holds open.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/folder.h"
#include "platform/owned_file.h"
#include "platform/platform.h"
#include "scan/scan_options.h"

namespace vorn {

// The descriptor of a file the walk opened (-1: none), closed when its owner
// goes unless it was handed on.
class OpenedFile {
 public:
  OpenedFile() = default;
  explicit OpenedFile(int descriptor) : descriptor_(descriptor) {}
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  OpenedFile(OpenedFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  OpenedFile& operator=(OpenedFile&& other) noexcept {
    if (this != &other) {
      Reset();
      descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
  }
  ~OpenedFile() { Reset(); }

  bool is_open() const { return descriptor_ >= 0; }
  int get() const { return descriptor_; }
  // Hands the descriptor on; this holds none afterwards.
  int Release() { return std::exchange(descriptor_, -1); }
  void Reset() {
    if (descriptor_ >= 0) CloseFile(std::exchange(descriptor_, -1));
  }

 private:
  int descriptor_ = -1;
};

struct FileToExamine {
  std::string path;  // the file's path, as messages name it
  std::string listing_prefix;
  uint64_t size = 0;
  bool from_archive = false;
  // For a file from an archive: the archive's path, as the walk found it,
  // and the member's name; for the file's JSON object.
  std::string archive;
  std::string member;
  std::optional<int64_t> modified;  // the last change, when measured (DirectoryEntry)
  OpenedFile descriptor;            // opened by the walk; not open: opened by path
  // Set for a file the walk listed but neither opened nor measured: it is
  // opened in `folder` (held open until then) and measured by the examining
  // thread (OpenListedFile); `listed_name` goes into its listing prefix.
  std::shared_ptr<const Folder> folder;
  DirectoryEntry entry;
  std::string listed_name;
  // The image as an examination before the DATs' catalog was made left it
  // open, for the file to be examined again (FileExamination::replay).
  OwnedFile examined_image;

  // Lets go of what the file holds open, when it is not to be examined.
  void Close() {
    descriptor.Reset();
    folder.reset();
    examined_image.Reset();
  }
};

// Opens `entry` of `folder` as the walk opens a plain file: relative to the
// folder, measured on the open file. Fills in file's size, listing prefix
// (with `listed_name`) and descriptor, not open when the file cannot be
// opened: its path is tried when it is examined, which says that it could not
// be opened, whether it cannot be read or is gone since the folder was read
// (then listed with size 0 and no date). False, and the file closed, when it
// is passed over: one of the run's own outputs.
bool OpenFolderFile(const ScanOptions& options, const Folder& folder, DirectoryEntry& entry,
                    const std::string& listed_name, FileToExamine& file);

// OpenFolderFile for a file the walk handed over unopened (file.folder set);
// either way the folder is let go.
bool OpenListedFile(const ScanOptions& options, FileToExamine& file);

}  // namespace vorn

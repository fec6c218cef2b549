// One file as the walk or the archive listing hands it to the examination:
// its path and listing prefix, and the file itself when the walk opened it
// (or the folder it is to be opened in). The file owns what it holds open.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/folder.h"
#include "platform/owned_file.h"
#include "platform/platform.h"
#include "scan/scan_options.h"

namespace vorn {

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
  OwnedDescriptor descriptor;       // opened by the walk; not open: opened by path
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

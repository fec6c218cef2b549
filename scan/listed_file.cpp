#include "scan/listed_file.h"

#include "listing/listing_prefix.h"
#include "scan/options.h"

namespace vorn {

bool OpenFolderFile(const ScanOptions& options, const Folder& folder, DirectoryEntry& entry,
                    const std::string& listed_name, FileToExamine& file) {
  OpenedFile image(OpenFileInFolder(folder, entry));
  // The listing and comparison files of this very run, when they lie in the
  // scanned tree, are not entries of their own listing.
  if (!entry.measured || entry.directory || IsRunOutput(options, entry.device, entry.inode)) {
    return false;
  }
  file.size = entry.size;
  file.descriptor = std::move(image);
  file.listing_prefix =
      PlainFilePrefix(listed_name, entry.size, entry.date, ListedNameLength(options));
  return true;
}

bool OpenListedFile(const ScanOptions& options, FileToExamine& file) {
  const std::shared_ptr<const Folder> folder = std::move(file.folder);
  return OpenFolderFile(options, *folder, file.entry, file.listed_name, file);
}

}  // namespace vorn

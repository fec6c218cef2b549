#include "scan/listed_file.h"

#include "listing/listing_prefix.h"
#include "scan/options.h"

namespace vorn {

bool OpenFolderFile(const ScanOptions& options, const Folder& folder, DirectoryEntry& entry,
                    const std::string& listed_name, FileToExamine& file) {
  OwnedDescriptor image(OpenFileInFolder(folder, entry));
  // The listing and comparison files of this very run, when they lie in the
  // scanned tree, are not entries of their own listing.
  if (entry.measured && IsRunOutput(options, entry.device, entry.inode)) return false;
  // A file the folder listed and that cannot be opened now is listed all the
  // same, and its examination says that it could not be opened: one that
  // cannot be read, and one that is gone (removed, renamed) or no longer a
  // regular file since its folder was read, which has no size or date left.
  const bool measured = entry.measured && !entry.directory;
  file.size = measured ? entry.size : 0;
  if (measured) file.modified = entry.modified;
  file.descriptor = std::move(image);
  file.listing_prefix = PlainFilePrefix(listed_name, file.size, measured ? entry.date : FileDate{},
                                        ListedNameLength(options));
  return true;
}

bool OpenListedFile(const ScanOptions& options, FileToExamine& file) {
  const std::shared_ptr<const Folder> folder = std::move(file.folder);
  return OpenFolderFile(options, *folder, file.entry, file.listed_name, file);
}

}  // namespace vorn

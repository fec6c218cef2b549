// The per-file dispatch: detect the file at context.current_path, hand it to
// its family's decoder, or list it as unknown; then append the file's
// rendered entry to the listing.
#pragma once

#include <cstdint>

#include "listing/scan_context.h"
#include "scan/scan_options.h"

namespace vorn {

// Examines one file whose listing prefix is already formatted, read from
// context.current_image when the caller opened it, else opened by
// context.current_path; closed when done. A plain file is
// counted in files_examined here; a file from an archive is counted by the
// archive listing (in archive_files_examined), which this takes back under -i
// when the file stays unknown.
void ExamineFile(ScanContext& context, const ScanOptions& options, uint64_t file_size,
                 bool from_archive);

// As ExamineFile for a plain file that the walk opened (OpenFileInFolder in
// platform/folder.h): `descriptor` is read by position, a stream made over it
// only when the file is read on; closed when done.
void ExamineOpenFile(ScanContext& context, const ScanOptions& options, uint64_t file_size,
                     int descriptor);

}  // namespace vorn

// The per-file dispatch: detect the file at context.current_path, hand it to
// its family's decoder, or list it as unknown; then append the file's
// rendered entry to the listing. With the worker threads running
// (scan/examination_queue.h) the file is handed to them instead, and its
// entry joins the listing in walk order.
#pragma once

#include <cstdint>
#include <string>

#include "listing/scan_context.h"
#include "scan/scan_options.h"

namespace vorn {

// Examines one file whose listing prefix is already formatted, read from
// context.current_image when the caller opened it, else opened by
// context.current_path; closed when done. The file is counted with its
// entry: a plain file in files_examined, a file from an archive in
// archive_files_examined, neither under -i when it stays unknown.
void ExamineFile(ScanContext& context, const ScanOptions& options, uint64_t file_size,
                 bool from_archive);

// As ExamineFile for a plain file that the walk opened (OpenFileInFolder in
// platform/folder.h): `descriptor` is read by position, a stream made over it
// only when the file is read on; closed when done.
void ExamineOpenFile(ScanContext& context, const ScanOptions& options, uint64_t file_size,
                     int descriptor);

// One file as the walk or the archive listing hands it over.
struct FileToExamine {
  std::string path;  // becomes current_path
  std::string listing_prefix;
  uint64_t size = 0;
  bool from_archive = false;
  int descriptor = -1;  // opened by the walk; -1: opened here by path
};

// Examines `file` with `context` (a worker's own, or the run's) and leaves
// its rendered entry in context.entry, unappended; closes the file.
void RenderFileEntry(ScanContext& context, const ScanOptions& options, const FileToExamine& file);

}  // namespace vorn

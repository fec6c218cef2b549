// The per-file dispatch: detect the file at context.current_path, hand it to
// its family's decoder, or list it as unknown; then append the file's
// rendered entry to the listing. With the worker threads running
// (scan/examination_queue.h) the file is handed to them instead, and its
// entry joins the listing in walk order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "listing/scan_context.h"
#include "platform/folder.h"
#include "platform/platform.h"
#include "scan/scan_options.h"

namespace vorn {

// Examines one file whose listing prefix is already formatted, opened by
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
  // Set for a file the walk listed but neither opened nor measured: it is
  // opened in `folder` (held open until then) and measured by the examining
  // thread (OpenListedFile); `listed_name` goes into its listing prefix.
  std::shared_ptr<const Folder> folder;
  DirectoryEntry entry;
  std::string listed_name;
};

// Opens `entry` of `folder` as the walk opens a plain file: relative to the
// folder, measured on the open file. Fills in file's size, listing prefix
// (with `listed_name`) and descriptor, -1 when the file cannot be opened (its
// path is tried when it is examined, which says so). False, and the file
// closed, when it is passed over: gone, no longer a regular file, or one of
// the run's own outputs.
bool OpenFolderFile(const ScanOptions& options, const Folder& folder, DirectoryEntry& entry,
                    const std::string& listed_name, FileToExamine& file);

// OpenFolderFile for a file the walk handed over unopened (file.folder set);
// either way the folder is let go.
bool OpenListedFile(const ScanOptions& options, FileToExamine& file);

// Hands a file the walk listed in `folder` to the workers unopened (see
// FileToExamine::folder). False, and nothing done, while files are to be
// opened on the walk's thread: with one thread, or once a file handed over
// unopened turned out larger than the worker batches hold.
bool ExamineListedFile(const std::shared_ptr<const Folder>& folder, DirectoryEntry& entry,
                       const std::string& path, const std::string& listed_name);

// Examines `file` with `context` (a worker's own, or the run's) and leaves
// its rendered entry in context.entry, unappended; closes the file.
void RenderFileEntry(ScanContext& context, const ScanOptions& options, const FileToExamine& file);

}  // namespace vorn

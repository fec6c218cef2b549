// The per-file dispatch: detect the file, hand it to its family's decoder, or
// list it as unknown. Runs on whichever thread examines the file; the entry
// it renders is appended to the listing by the one writer.
#pragma once

#include "listing/file_examination.h"
#include "scan/listed_file.h"
#include "scan/scan_options.h"

namespace vorn {

// Examines `file` into `examination` (made with the run's settings; one that
// examined a file before serves again once its entry is taken out), leaving
// the rendered entry in examination.entry, unappended. The file is counted
// with its entry: a plain file in files_examined, a file from an archive in
// archive_files_examined, neither under -i when it stays unknown. What `file`
// held open is handed to the examination or closed; the image is closed
// when the examination is done.
void ExamineFile(FileExamination& examination, const ScanOptions& options, FileToExamine& file);

}  // namespace vorn

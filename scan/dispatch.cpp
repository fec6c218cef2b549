#include "scan/dispatch.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "ident/decoders.h"
#include "ident/detect_format.h"
#include "ident/rom_pieces.h"
#include "listing/listing_output.h"
#include "listing/listing_prefix.h"
#include "listing/listing_text.h"
#include "platform/folder.h"
#include "platform/platform.h"
#include "refdata/database_lookup.h"
#include "scan/examination_queue.h"
#include "scan/options.h"

namespace vorn {

namespace {

// A file that no decoder recognised: listed as "UNKN" unless the database
// knows its checksum.
void ExamineUnknownFile(ScanContext& context, const ScanOptions& options, uint64_t file_size) {
  std::string type_code = "UNKN";
  std::string title;
  std::string checksum_text;
  uint32_t checksum = 0;  // also a file that could not be read gets its record
  if (context.want_checksum) {
    const Result<uint32_t> taken =
        UnknownFileChecksum(RomFile{context.current_image, context.current_path}, file_size);
    if (taken) {
      checksum = *taken;
      context.last_checksum = checksum;
    } else {
      context.entry.messages += taken.status().message();
    }
    // A checksum of 0 or 1 is shown as none and not looked up.
    if (checksum > 1) {
      checksum_text = ChecksumText(checksum);
      if (context.database_file != nullptr) {
        LookupChecksum(context.database_file, context.database_size, checksum, title, type_code,
                       context.entry.family_counts);
      }
    }
  }

  if (options.ignore_unknown && type_code == "UNKN") {
    // Under -i an unknown file is neither listed nor counted.
    context.entry.files_examined = 0;
    context.entry.archive_files_examined = 0;
    return;
  }

  uint64_t entry_start = EntryPosition(context);
  AddEntryLine(context, context.listing_prefix + "[" + PadField(type_code, 4) + "/  /   ] [" +
                            PadField(title, 30) + "]");
  if (context.two_line) {
    AddEntryLine(context, "[                    ] [   /   /   /   /   ]   [" +
                              PadField(checksum_text, 30) + "]");
  }
  // Also a checksum of 0 or 1 goes into the record as it is.
  AddComparisonRecord(context, entry_start, checksum);
}

// Closes the image the detector opened once the file has been examined.
struct CurrentImageCloser {
  ScanContext& context;
  ~CurrentImageCloser() {
    if (context.current_image != nullptr) std::fclose(context.current_image);
    context.current_image = nullptr;
  }
};

// Hands the detected file to its family's decoder, or to the unknown-file path.
void Dispatch(ScanContext& context, const ScanOptions& options, uint64_t file_size,
              DetectedKind kind) {
  CurrentImageCloser closer{context};
  if (!DecodeDetected(context, file_size, kind)) ExamineUnknownFile(context, options, file_size);
}

}  // namespace

void RenderFileEntry(ScanContext& context, const ScanOptions& options, const FileToExamine& file) {
  context.current_path = file.path;
  context.listing_prefix = file.listing_prefix;
  (file.from_archive ? context.entry.archive_files_examined : context.entry.files_examined) = 1;
  if (file.descriptor >= 0) {
    const DetectedKind kind = DetectFormat(context.current_path, file.descriptor, file.size,
                                           context.detected, &context.entry.messages);
    // The decoders and the checksum read on through a stream; an unknown file
    // without a checksum is done with.
    if (kind != DetectedKind::kUnrecognised || context.want_checksum) {
      context.current_image = StreamOfFile(file.descriptor);
    } else {
      CloseFile(file.descriptor);
    }
    Dispatch(context, options, file.size, kind);
    return;
  }
  // The detector's open file serves the decoder and the checksum as well.
  context.current_image = OpenRegularFile(context.current_path);
  const DetectedKind kind = DetectFormat(context.current_path, context.current_image, file.size,
                                         context.detected, &context.entry.messages);
  Dispatch(context, options, file.size, kind);
}

namespace {

// The context's current file, as ExamineFile and ExamineOpenFile hand it on.
FileToExamine CurrentFile(const ScanContext& context, uint64_t file_size, bool from_archive,
                          int descriptor) {
  FileToExamine file;
  file.path = context.current_path;
  file.listing_prefix = context.listing_prefix;
  file.size = file_size;
  file.from_archive = from_archive;
  file.descriptor = descriptor;
  return file;
}

// Examined on the worker threads when they run, else here; the rendered
// entry joins the listing in walk order, after the messages its file gave.
void Examine(ScanContext& context, const ScanOptions& options, FileToExamine file) {
  if (HandOver(file)) {
    QueueFile(std::move(file));
    return;
  }
  RenderFileEntry(context, options, file);
  AppendEntry(context);
}

}  // namespace

bool OpenFolderFile(const ScanOptions& options, const Folder& folder, DirectoryEntry& entry,
                    const std::string& listed_name, FileToExamine& file) {
  const int image = OpenFileInFolder(folder, entry);
  // The listing and comparison files of this very run, when they lie in the
  // scanned tree, are not entries of their own listing.
  if (!entry.measured || entry.directory || IsRunOutput(options, entry.device, entry.inode)) {
    if (image >= 0) CloseFile(image);
    return false;
  }
  file.size = entry.size;
  file.descriptor = image;
  file.listing_prefix =
      PlainFilePrefix(listed_name, entry.size, entry.date, ListedNameLength(options));
  return true;
}

bool OpenListedFile(const ScanOptions& options, FileToExamine& file) {
  const std::shared_ptr<const Folder> folder = std::move(file.folder);
  return OpenFolderFile(options, *folder, file.entry, file.listed_name, file);
}

bool ExamineListedFile(const std::shared_ptr<const Folder>& folder, DirectoryEntry& entry,
                       const std::string& path, const std::string& listed_name) {
  if (!HandOverUnopened()) return false;
  FileToExamine file;
  file.path = path;
  file.folder = folder;
  file.entry = std::move(entry);
  file.listed_name = listed_name;
  QueueUnopenedFile(std::move(file));
  return true;
}

void ExamineFile(ScanContext& context, const ScanOptions& options, uint64_t file_size,
                 bool from_archive) {
  Examine(context, options, CurrentFile(context, file_size, from_archive, -1));
}

void ExamineOpenFile(ScanContext& context, const ScanOptions& options, uint64_t file_size,
                     int descriptor) {
  Examine(context, options, CurrentFile(context, file_size, false, descriptor));
}

}  // namespace vorn

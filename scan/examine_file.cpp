#include "scan/examine_file.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "ident/decoder_frame.h"
#include "ident/decoders.h"
#include "ident/detect_format.h"
#include "ident/rom_pieces.h"
#include "listing/entry_json.h"
#include "listing/listing_output.h"
#include "listing/listing_text.h"
#include "platform/folder.h"
#include "platform/platform.h"
#include "refdata/database_lookup.h"

namespace vorn {

namespace {

// `path` from the scan directory, which begins every path of the walk.
std::string FromScanDirectory(const ScanOptions& options, const std::string& path) {
  const std::string& top = options.scan_directory;
  return path.compare(0, top.size(), top) == 0 ? path.substr(top.size()) : path;
}

// A file that no decoder recognised: listed as "UNKN" unless the database
// knows its checksum or it matched a rom of a DAT.
void ExamineUnknownFile(FileExamination& context, const ScanOptions& options, uint64_t file_size) {
  std::string type_code = "UNKN";
  std::string title;
  std::string checksum_text;
  uint32_t checksum = 0;  // also a file that could not be read gets its record
  const ScanSettings& settings = context.settings;
  // One read for the checksum and the DAT digests, of the file as it lies.
  Result<uint32_t> taken = Status::Failure("");
  if (settings.want_checksum || settings.digests.any()) {
    taken = TakeImageDigests(
        context, DigestedImage{ChecksumImage{ChecksumLayout::kUnknown, file_size, 0, 0}, true},
        [&](const RomFile& file, RomDigests& digests) {
          return ReadUnknownFile(file, file_size, digests);
        });
  }
  FamilyCounts database_counts{};
  if (settings.want_checksum) {
    if (taken) {
      checksum = *taken;
      context.last_checksum = checksum;
    }
    // A checksum of 0 or 1 is shown as none and not looked up.
    if (checksum > 1) {
      checksum_text = ChecksumText(checksum);
      context.fields.checksum = checksum;
      if (settings.database_file) {
        LookupChecksum(settings.database_file.get(), settings.database_size, checksum, title,
                       type_code, database_counts);
      }
    }
  }
  context.fields.database_title = title;
  // A DAT's game is shown in place of the database's, with the type of the
  // DAT's family, counted as the database counts its families.
  const std::optional<DatHit> hit = FirstDatHit(context);
  if (hit) title = DatNameField(hit->game, 30);
  if (hit && hit->family != kUnknownConsole) {
    type_code = FindConsoleType(hit->family).code;
    database_counts = FamilyCounts{};
    if (hit->family <= kPcEngine) database_counts[hit->family] = 1;
  }
  for (size_t family = 0; family < database_counts.size(); ++family) {
    context.entry.family_counts[family] += database_counts[family];
  }
  context.fields.family = type_code;

  if (options.ignore_unknown && type_code == "UNKN" && !hit) {
    // Under -i an unknown file is neither listed nor counted.
    context.entry.files_examined = 0;
    context.entry.archive_files_examined = 0;
    return;
  }

  uint64_t entry_start = EntryPosition(context);
  AddEntryLine(context, context.listing_prefix + "[" + PadField(type_code, 4) + "/  /   ] [" +
                            PadField(title, 30) + "]");
  if (settings.two_line) {
    AddEntryLine(context, "[                    ] [   /   /   /   /   ]   [" +
                              PadField(checksum_text, 30) + "]");
  }
  // Also a checksum of 0 or 1 goes into the record as it is.
  AddComparisonRecord(context, entry_start, checksum);
}

}  // namespace

void ExamineFile(FileExamination& examination, const ScanOptions& options, FileToExamine& file) {
  examination.path = file.path;
  examination.listing_prefix = file.listing_prefix;
  examination.detected = DetectedFormat{};
  examination.last_checksum = 0xFFFFFFFF;
  examination.relative_path =
      FromScanDirectory(options, file.from_archive ? file.archive : file.path);
  examination.member = file.member;
  examination.modified = file.modified;
  examination.size = file.size;
  examination.fields = EntryFields{};
  examination.entry.bytes_examined = file.size;
  examination.entry.digests.reset();  // none of an examination before
  examination.entry.dat_roms.clear();
  examination.entry.lookup_pending = false;
  (file.from_archive ? examination.entry.archive_files_examined
                     : examination.entry.files_examined) = 1;
  DetectedKind kind;
  if (file.descriptor) {
    kind = DetectFormat(examination.path, file.descriptor.get(), file.size, examination.detected,
                        examination.entry.messages);
    // The decoders and the checksum read on through a stream; an unknown file
    // without a checksum is done with.
    if (kind != DetectedKind::kUnrecognised || examination.settings.want_checksum ||
        examination.settings.digests.any()) {
      examination.image = OwnedFile(StreamOfFile(file.descriptor.Release()));
    } else {
      file.descriptor.Reset();
    }
  } else {
    // The detector's open file serves the decoder and the checksum as well;
    // a file examined again has it from before.
    if (file.examined_image) {
      examination.image = std::move(file.examined_image);
      std::rewind(examination.image.get());
    } else {
      examination.image = OwnedFile(OpenRegularFile(examination.path));
    }
    kind = DetectFormat(examination.path, examination.image.get(), file.size, examination.detected,
                        examination.entry.messages);
  }
  if (!DecodeDetected(examination, file.size, kind)) {
    ExamineUnknownFile(examination, options, file.size);
  }
  if (examination.entry.lookup_pending) {
    file.examined_image = std::move(examination.image);
  } else {
    examination.image.Reset();
  }
  // A file that is listed (an unknown one under -i is not) has its object.
  const RenderedEntry& entry = examination.entry;
  if (examination.settings.json && entry.files_examined + entry.archive_files_examined > 0) {
    RenderEntryJson(examination);
  }
}

}  // namespace vorn

// One file under examination: its path and listing prefix as the walk gave
// them, the image open for the detector, the decoder and the checksum, what
// the detector found, and the listing entry rendered for it. Each file gets
// its own, on whichever thread examines it; the run's settings are only read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "listing/detected_format.h"
#include "listing/entry_fields.h"
#include "listing/scan_settings.h"
#include "platform/owned_file.h"
#include "platform/status.h"
#include "refdata/console_type.h"
#include "refdata/dat_index.h"
#include "refdata/file_digests.h"

namespace vorn {

// One file's listing entry as its decoder (or the unknown-file path) renders
// it, apart from the run's files: its lines as the screen shows them and as
// the listing file holds them, its comparison record with positions relative
// to the entry's start, and the counts it adds. The one writer (AppendEntry in
// listing/scan_output.h) appends it to the run's output in walk order and
// fixes the record's positions. An entry without lines carries what the walk
// itself reports in its place (a folder it cannot read, an archive's
// messages and count).
struct RenderedEntry {
  std::string messages;       // what the file's examination reported, shown before its lines
  std::string screen;         // lines ending in "\n"
  std::string listing;        // the same lines ending in "\r\n" (with a listing file)
  bool has_record = false;    // with a comparison file
  uint64_t record_start = 0;  // positions in `listing`
  uint64_t record_end = 0;
  uint32_t record_checksum = 0;
  FamilyCounts family_counts{};        // counted for this file
  int64_t files_examined = 0;          // 1 for a listed plain file
  int64_t archive_files_examined = 0;  // 1 for a listed file from an archive
  int64_t archives_examined = 0;       // 1 for an archive the walk found
  uint64_t bytes_examined = 0;         // the file's size, for the progress line
  std::string json;                    // the file's JSON object and its line end (-json=)
  // The digests that DAT files list, when the run wants them and they could
  // be taken of the whole image (of all its parts, for a split image); null
  // otherwise. Held apart, so that an entry stays small when they are not
  // wanted.
  std::shared_ptr<const FileDigests> digests;
  // The roms of the run's DATs that the file matched, which the writer
  // records as found, in walk order.
  std::vector<DatRomRef> dat_roms;
  // The file was examined before the DATs' catalog was made: its look-up is
  // still to be made, by the worker (see FileExamination::defer_lookups).
  bool lookup_pending = false;
};

// What one reading of an image gave (TakeImageDigests in
// ident/decoder_frame.h): the checksum or its failure, the DAT digests, and
// the messages it added.
struct TakenDigests {
  Result<uint32_t> checksum = Status::Failure("");
  std::shared_ptr<const FileDigests> digests;
  std::string messages;
};

struct FileExamination {
  explicit FileExamination(const ScanSettings& run_settings) : settings(run_settings) {}
  FileExamination(const FileExamination&) = delete;
  FileExamination& operator=(const FileExamination&) = delete;

  const ScanSettings& settings;
  std::string path;            // full path of the file
  std::string listing_prefix;  // the common columns of the first listing line
  // Where the file lies, for its JSON object: its path from the scan
  // directory (for an archive member, the archive's), the member's name
  // (empty for a plain file), its last change when known.
  std::string relative_path;
  std::string member;
  std::optional<int64_t> modified;  // seconds since 1970-01-01 00:00 UTC
  uint64_t size = 0;
  EntryFields fields;  // set by the decoder with its columns
  // The file as the detector read it, for the decoder and the checksum to
  // read on from; closed with the examination (empty when not open).
  OwnedFile image;
  DetectedFormat detected;              // the detector's result
  uint32_t last_checksum = 0xFFFFFFFF;  // the checksum of the image
  RenderedEntry entry;
  // Set while the DATs' catalog is not made yet: each reading of the image
  // is kept in `taken` and looked up later (entry.lookup_pending). Given
  // `replay`, the readings kept of the same file before are taken in their
  // place, and looked up, so that the file's entry is rendered again with
  // the catalog without reading the image again.
  bool defer_lookups = false;
  std::vector<TakenDigests> taken;
  const std::vector<TakenDigests>* replay = nullptr;
  size_t replayed = 0;
};

}  // namespace vorn

// The state that vornscan's driver shares with the detector, the decoders, the
// checksum, the lookup and the writers of comparison records. One instance for
// the whole run, created with every switch off, every stream absent, every
// counter zero and last_checksum 0xFFFFFFFF.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "listing/detected_format.h"
#include "platform/owned_file.h"
#include "refdata/console_type.h"

namespace vorn {

// An output file of the scan together with its write position (bytes written
// since it was created), which the comparison records need for every entry.
struct OutputFile {
  OwnedFile stream;  // empty: no such file
  std::string name;
  // A write that did not complete leaves the stream's error set, which
  // closing it (OwnedFile::CloseWritten) reports.
  uint64_t position = 0;

  bool open() const { return static_cast<bool>(stream); }
};

// One file's listing entry as its decoder (or the unknown-file path) renders
// it, apart from the run's files: its lines as the screen shows them and as
// the listing file holds them, its comparison record with positions relative
// to the entry's start, and the family counts it adds. The one writer
// (AppendEntry in listing/listing_output.h) appends it to the run's files in
// walk order and fixes the record's positions.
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
};

struct ScanContext {
  std::string current_path;    // full path of the file under examination
  std::string listing_prefix;  // the common columns of the first listing line

  OutputFile listing_file;     // -out=, binary: lines end in "\r\n"
  bool two_line = false;       // -l, or implied by -compfile=
  bool want_checksum = false;  // -f, -db=, -compfile=

  std::FILE* database_file = nullptr;  // -db=
  int64_t database_size = 0;

  OutputFile comparison_file;  // -compfile=

  // A worker thread's own context holds none of the run's files; these say
  // that the run's listing and comparison files are open, so that its
  // entries carry the lines and the record for them.
  bool for_listing_file = false;
  bool for_comparison_file = false;

  uint32_t last_checksum = 0xFFFFFFFF;  // checksum of the file just examined

  int64_t files_examined = 0;
  int64_t archive_files_examined = 0;
  int64_t archives_examined = 0;
  FamilyCounts family_counts{};

  RenderedEntry entry;  // the entry of the file under examination

  DetectedFormat detected;  // the latest detection
  // current_path as the detector opened it, for the decoder and the checksum
  // to read on from (null when it is not open); the dispatch closes it.
  std::FILE* current_image = nullptr;
};

}  // namespace vorn

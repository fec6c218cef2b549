// The state that vornscan's driver shares with the detector, the decoders, the
// checksum, the lookup and the writers of comparison records. One instance for
// the whole run, created with every switch off, every stream absent, every
// counter zero and last_checksum 0xFFFFFFFF.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/owned_file.h"
#include "refdata/console_type.h"
#include "refdata/detected_format.h"

namespace vorn {

// An output file of the scan together with its write position (bytes written
// since it was created), which the comparison records need for every entry.
struct OutputFile {
  OwnedFile stream;             // empty: no such file
  std::string name;
  uint64_t position = 0;
  bool failed = false;          // a write did not complete

  bool open() const { return static_cast<bool>(stream); }
};

struct ScanContext {
  std::string current_path;     // full path of the file under examination
  std::string listing_prefix;   // the common columns of the first listing line

  OutputFile listing_file;      // -out=, binary: lines end in "\r\n"
  bool two_line = false;        // -l, or implied by -compfile=
  bool want_checksum = false;   // -f, -db=, -compfile=

  std::FILE* database_file = nullptr;  // -db=
  int64_t database_size = 0;

  OutputFile comparison_file;   // -compfile=

  uint32_t last_checksum = 0xFFFFFFFF;  // checksum of the file just examined

  int64_t files_examined = 0;
  int64_t archive_files_examined = 0;
  int64_t archives_examined = 0;
  FamilyCounts family_counts{};

  DetectedFormat detected;      // the latest detection
  // current_path as the detector opened it, for the decoder and the checksum
  // to read on from (null when it is not open); the dispatch closes it.
  std::FILE* current_image = nullptr;
};

}  // namespace vorn

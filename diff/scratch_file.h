// The scratch files of vorndiff hold one comparison data file's records sorted
// by checksum, 10 bytes each, little-endian, nothing between the fields:
//
//   offset 0, 4 bytes  entry_start   where the entry starts in the listing file
//   offset 4, 2 bytes  entry_length  entry_end - entry_start, taken to 16 bits
//   offset 6, 4 bytes  checksum
#pragma once

#include <cstdint>
#include <cstdio>

namespace vorn {

inline constexpr int kScratchRecordSize = 10;

struct ScratchRecord {
  uint32_t entry_start = 0;
  uint16_t entry_length = 0;
  uint32_t checksum = 0;
};

// Writes `record` as its 10 bytes. REQUIRES: dst has room for 10 bytes.
void EncodeScratchRecord(const ScratchRecord& record, unsigned char* dst);

// Reads the record stored in src[0..9].
ScratchRecord DecodeScratchRecord(const unsigned char* src);

// Reads the records of `comparison_file` (positioned after its head) up to the
// last whole one and writes them to `scratch` in ascending order of checksum,
// equal checksums in the reverse of their order in the file. False when not
// every record could be written.
bool SortIntoScratchFile(std::FILE* comparison_file, std::FILE* scratch);

// Closes a file the run wrote; false when a write or the final flush failed
// (the file is then incomplete and must not be read as the whole output).
bool CloseWrittenFile(std::FILE* file);

// Reads the next record of a scratch file; false when no whole record is left.
bool ReadScratchRecord(std::FILE* scratch, ScratchRecord& record);

}  // namespace vorn

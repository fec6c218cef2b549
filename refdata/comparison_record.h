// The comparison data file that vornscan writes beside its listing file:
//
//   head     the base name of the listing file, then one zero byte
//   records  one per listing entry, in listing order, 12 bytes each:
//              offset 0  entry_start  listing file position before the entry
//              offset 4  entry_end    listing file position after the entry
//              offset 8  checksum     the entry's RomChecksum
//            all unsigned 32-bit, little-endian.
//
// entry_end - entry_start is the entry's exact length in the listing file, line
// ends (CR LF) included. A trailing piece shorter than 12 bytes is never a record.
#pragma once

#include <cstdint>

namespace vorn {

inline constexpr int kComparisonRecordSize = 12;

struct ComparisonRecord {
  uint32_t entry_start = 0;
  uint32_t entry_end = 0;
  uint32_t checksum = 0;
};

// Writes `record` as its 12 bytes. REQUIRES: dst has room for 12 bytes.
void EncodeComparisonRecord(const ComparisonRecord& record, unsigned char* dst);

// Reads the record stored in src[0..11].
ComparisonRecord DecodeComparisonRecord(const unsigned char* src);

}  // namespace vorn

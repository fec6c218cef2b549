// Database files and comparison data files for the tests, built through the
// record codecs of refdata/ (tests that include this link vorn_refdata).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "refdata/comparison_record.h"
#include "refdata/database_record.h"

namespace vorn::test {

// One database record: its title is cut or padded with spaces to 30 bytes.
struct DatabaseEntry {
  uint32_t checksum = 0;
  uint8_t console_type = 0;
  std::string title;
};

// The 35 bytes of one record.
inline std::string DatabaseRecordBytes(uint32_t checksum, uint8_t console_type,
                                       std::string_view title) {
  DatabaseRecord record;
  record.checksum = checksum;
  record.console_type = console_type;
  record.title.fill(' ');
  title = title.substr(0, kDatabaseTitleSize);
  std::copy(title.begin(), title.end(), record.title.begin());
  unsigned char bytes[kDatabaseRecordSize];
  EncodeDatabaseRecord(record, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A database file of `entries`, in the order given.
inline std::string DatabaseFile(const std::vector<DatabaseEntry>& entries) {
  std::string bytes;
  for (const DatabaseEntry& e : entries)
    bytes += DatabaseRecordBytes(e.checksum, e.console_type, e.title);
  return bytes;
}

// The 12 bytes of one comparison record.
inline std::string ComparisonRecordBytes(uint32_t entry_start, uint32_t entry_end,
                                         uint32_t checksum) {
  unsigned char bytes[kComparisonRecordSize];
  EncodeComparisonRecord(ComparisonRecord{entry_start, entry_end, checksum}, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A comparison data file: `head` (the listing's name), its zero byte, then
// `records`.
inline std::string ComparisonFile(std::string_view head,
                                  const std::vector<ComparisonRecord>& records) {
  std::string bytes(head);
  bytes.push_back('\0');
  for (const ComparisonRecord& r : records) {
    bytes += ComparisonRecordBytes(r.entry_start, r.entry_end, r.checksum);
  }
  return bytes;
}

}  // namespace vorn::test

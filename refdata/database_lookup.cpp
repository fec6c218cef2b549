// Looking a checksum up in the sorted database file.
//
// Checksums spread evenly over the 32-bit range, so a record's position is
// estimated from its checksum; a probe that lands past the wanted record is
// estimated again from what it found, and after eleven such tries the file is
// read from its start. A probe that lands at or before the record leaves the
// rest to a forward scan. In a sorted file every probe moves towards the
// start, so every record present is found.
#include "refdata/database_lookup.h"

#include <limits>
#include <vector>

#include "platform/positioned_read.h"
#include "refdata/database_record.h"
#include "refdata/text_clean.h"

namespace vorn {
namespace {

// Re-estimates after which the file is read from its start.
constexpr int kMaxReestimates = 11;

// The estimate's constants, as doubles; the products are formed in extended
// precision, left to right.
constexpr double kInverseChecksumRange = 1.0 / 4294967295.0;
constexpr double kInverseRecordSize = 1.0 / kDatabaseRecordSize;

// The record index that the estimate `e` names, kept inside the file's
// `record_count` whole records (a trailing piece is no record).
uint64_t RecordIndex(long double e, uint64_t record_count) {
  if (!(e >= 0)) return 0;
  if (e >= static_cast<long double>(record_count - 1)) return record_count - 1;
  return static_cast<uint64_t>(e);  // rounds down
}

// The database is read by position only, never through the stream's own
// position, so that the scan's threads can look up in it at the same time.
bool ReadRecordAt(std::FILE* database, uint64_t index, DatabaseRecord& record) {
  unsigned char bytes[kDatabaseRecordSize];
  if (ReadAt(database, index * kDatabaseRecordSize, bytes, sizeof bytes) != sizeof bytes) {
    return false;
  }
  record = DecodeDatabaseRecord(bytes);
  return true;
}

// Records read at a time by the scan from a record onwards.
constexpr size_t kScanRecords = 1024;

void TakeRecord(const DatabaseRecord& record, std::string& title, std::string& type_code,
                FamilyCounts& family_counts) {
  title.assign(UpToNul(std::string_view(record.title.data(), record.title.size())));
  type_code = TypeCodeOfRecord(record.console_type);
  // The families without a decoder of their own are counted here.
  if (record.console_type >= kAtari2600 && record.console_type <= kPcEngine) {
    ++family_counts[record.console_type];
  }
}

}  // namespace

bool LookupChecksum(std::FILE* database, int64_t database_size, uint32_t checksum,
                    std::string& title, std::string& type_code, FamilyCounts& family_counts) {
  if (database == nullptr || database_size < kDatabaseRecordSize) return false;
  const uint64_t record_count = static_cast<uint64_t>(database_size) / kDatabaseRecordSize;
  DatabaseRecord record;

  long double e = static_cast<long double>(checksum) * kInverseChecksumRange *
                  static_cast<long double>(database_size) * kInverseRecordSize;
  uint64_t index = RecordIndex(e, record_count);
  bool from_start = false;
  for (int reestimates = 0;;) {
    // A probe that brings no whole record (the file is shorter than it was
    // measured) leaves the search to a scan of the whole file.
    if (!ReadRecordAt(database, index, record)) {
      from_start = true;
      break;
    }
    const uint32_t found = record.checksum;
    if (found == checksum) {
      TakeRecord(record, title, type_code, family_counts);
      return true;
    }
    if (found < checksum) break;  // the record, if present, lies ahead
    // found > checksum >= 0, so the division is by a number of at least 1.
    e = static_cast<long double>(index * kDatabaseRecordSize) / found * checksum *
        kInverseRecordSize;
    index = RecordIndex(e, record_count);
    if (++reestimates >= kMaxReestimates) {
      from_start = true;
      break;
    }
  }
  // Forward from the probe's record (the one just read lies before the
  // wanted one), or from the start; whole records only.
  uint64_t next = from_start ? 0 : index + 1;
  std::vector<unsigned char> block(kScanRecords * kDatabaseRecordSize);
  for (;;) {
    const size_t got = ReadAt(database, next * kDatabaseRecordSize, block.data(), block.size());
    const size_t records = got / kDatabaseRecordSize;
    for (size_t i = 0; i < records; ++i) {
      record = DecodeDatabaseRecord(block.data() + i * kDatabaseRecordSize);
      if (record.checksum == checksum) {
        TakeRecord(record, title, type_code, family_counts);
        return true;
      }
    }
    if (got < block.size()) return false;
    next += records;
  }
}

}  // namespace vorn

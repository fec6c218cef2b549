#include "diff/scratch_file.h"

#include <algorithm>
#include <vector>

#include "refdata/comparison_record.h"
#include "refdata/little_endian.h"

namespace vorn {
namespace {

// In memory the records stay at their 10 bytes: no link, no padding.
struct PackedRecord {
  unsigned char bytes[kScratchRecordSize];
};

static_assert(sizeof(PackedRecord) == kScratchRecordSize);

uint32_t ChecksumOf(const PackedRecord& record) { return DecodeLe32(record.bytes + 6); }

}  // namespace

void EncodeScratchRecord(const ScratchRecord& record, unsigned char* dst) {
  EncodeLe32(dst, record.entry_start);
  EncodeLe16(dst + 4, record.entry_length);
  EncodeLe32(dst + 6, record.checksum);
}

ScratchRecord DecodeScratchRecord(const unsigned char* src) {
  return {DecodeLe32(src), DecodeLe16(src + 4), DecodeLe32(src + 6)};
}

bool SortIntoScratchFile(std::FILE* comparison_file, std::FILE* scratch) {
  std::vector<PackedRecord> records;
  ComparisonRecord record;
  while (ReadComparisonRecord(comparison_file, record)) {
    PackedRecord packed;
    // The scratch record keeps the length in 16 bits.
    EncodeScratchRecord({record.entry_start, static_cast<uint16_t>(record.entry_end - record.entry_start),
                         record.checksum},
                        packed.bytes);
    records.push_back(packed);
  }
  // Each record goes before the first one whose checksum is greater or equal,
  // so equal checksums come out in the reverse of their file order: reversing
  // first and then sorting stably gives exactly that order.
  std::reverse(records.begin(), records.end());
  std::stable_sort(records.begin(), records.end(), [](const PackedRecord& a, const PackedRecord& b) {
    return ChecksumOf(a) < ChecksumOf(b);
  });
  if (records.empty()) return true;
  return std::fwrite(records.data(), sizeof(PackedRecord), records.size(), scratch) == records.size();
}

bool CloseWrittenFile(std::FILE* file) {
  bool complete = std::ferror(file) == 0;
  if (std::fclose(file) != 0) complete = false;
  return complete;
}

bool ReadScratchRecord(std::FILE* scratch, ScratchRecord& record) {
  unsigned char bytes[kScratchRecordSize];
  if (std::fread(bytes, 1, sizeof bytes, scratch) != sizeof bytes) return false;
  record = DecodeScratchRecord(bytes);
  return true;
}

}  // namespace vorn

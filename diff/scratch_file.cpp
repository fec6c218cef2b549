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

std::string ReadComparisonHead(std::FILE* comparison_file) {
  std::string head;
  int c;
  while ((c = std::getc(comparison_file)) != EOF && c != 0) head.push_back(static_cast<char>(c));
  return head;
}

bool SortIntoScratchFile(std::FILE* comparison_file, std::FILE* scratch) {
  std::vector<PackedRecord> records;
  unsigned char bytes[kComparisonRecordSize];
  while (std::fread(bytes, 1, sizeof bytes, comparison_file) == sizeof bytes) {
    ComparisonRecord record = DecodeComparisonRecord(bytes);
    PackedRecord packed;
    EncodeLe32(packed.bytes, record.entry_start);
    uint32_t length = record.entry_end - record.entry_start;
    packed.bytes[4] = static_cast<unsigned char>(length);
    packed.bytes[5] = static_cast<unsigned char>(length >> 8);
    EncodeLe32(packed.bytes + 6, record.checksum);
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
  record.entry_start = DecodeLe32(bytes);
  record.entry_length = static_cast<uint16_t>(bytes[4] | (bytes[5] << 8));
  record.checksum = DecodeLe32(bytes + 6);
  return true;
}

}  // namespace vorn

#include "refdata/comparison_record.h"

#include "refdata/little_endian.h"

namespace vorn {

void EncodeComparisonRecord(const ComparisonRecord& record, unsigned char* dst) {
  EncodeLe32(dst, record.entry_start);
  EncodeLe32(dst + 4, record.entry_end);
  EncodeLe32(dst + 8, record.checksum);
}

ComparisonRecord DecodeComparisonRecord(const unsigned char* src) {
  return {DecodeLe32(src), DecodeLe32(src + 4), DecodeLe32(src + 8)};
}

}  // namespace vorn

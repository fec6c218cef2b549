#include "refdata/comparison_record.h"

#include "refdata/little_endian.h"

namespace vorn {

std::string ListingBaseName(std::string_view listing_name) {
  const size_t slash = listing_name.rfind('/');
  return std::string(slash == std::string_view::npos ? listing_name
                                                     : listing_name.substr(slash + 1));
}

std::string ComparisonHead(std::string_view listing_name) {
  std::string head = ListingBaseName(listing_name);
  head.push_back('\0');
  return head;
}

std::string ReadComparisonHead(std::FILE* stream) {
  std::string head;
  int c;
  while ((c = std::getc(stream)) != EOF && c != 0) head.push_back(static_cast<char>(c));
  return head;
}

void EncodeComparisonRecord(const ComparisonRecord& record, unsigned char* dst) {
  EncodeLe32(dst, record.entry_start);
  EncodeLe32(dst + 4, record.entry_end);
  EncodeLe32(dst + 8, record.checksum);
}

ComparisonRecord DecodeComparisonRecord(const unsigned char* src) {
  return {DecodeLe32(src), DecodeLe32(src + 4), DecodeLe32(src + 8)};
}

bool ReadComparisonRecord(std::FILE* stream, ComparisonRecord& record) {
  unsigned char bytes[kComparisonRecordSize];
  if (std::fread(bytes, 1, sizeof bytes, stream) != sizeof bytes) return false;
  record = DecodeComparisonRecord(bytes);
  return true;
}

}  // namespace vorn

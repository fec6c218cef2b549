/*
 * Converts between the bytes of a comparison data file and its head and records. Both head checks
 * judge the name through ListingBaseName, so a text ending in a slash counts as no head. The
 * readers share the stream's position: the head must be consumed through its zero byte before
 * ReadComparisonRecords runs, or the records are decoded out of step.
 */
#include "refdata/comparison_record.h"

#include <algorithm>

#include "platform/little_endian.h"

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

bool BeginsWithComparisonHead(std::string_view first_bytes) {
  const size_t zero = first_bytes.substr(0, kComparisonHeadLimit).find('\0');
  return zero != std::string_view::npos && !ListingBaseName(first_bytes.substr(0, zero)).empty();
}

HeadRead ReadCheckedComparisonHead(std::FILE* stream, std::string& head) {
  head.clear();
  int c;
  // The size is tested before getc, so a zero byte is accepted at index 4095 at the latest, the
  // same bound as in BeginsWithComparisonHead.
  while (head.size() < kComparisonHeadLimit && (c = std::getc(stream)) != EOF) {
    if (c == 0) {
      return ListingBaseName(head).empty() ? HeadRead::kNoHead : HeadRead::kHead;
    }
    head.push_back(static_cast<char>(c));
  }
  return std::ferror(stream) ? HeadRead::kReadFailed : HeadRead::kNoHead;
}

void EncodeComparisonRecord(const ComparisonRecord& record, unsigned char* dst) {
  EncodeLe32(dst, record.entry_start);
  EncodeLe32(dst + 4, record.entry_end);
  EncodeLe32(dst + 8, record.checksum);
}

ComparisonRecord DecodeComparisonRecord(const unsigned char* src) {
  return {DecodeLe32(src), DecodeLe32(src + 4), DecodeLe32(src + 8)};
}

bool ReadComparisonRecords(std::FILE* stream, std::vector<ComparisonRecord>& records) {
  // Read in large pieces: a collection holds millions of records.
  constexpr size_t kPiece = 5461 * kComparisonRecordSize;
  unsigned char piece[kPiece];
  size_t held = 0;  // bytes of a record cut by the end of the last piece
  for (;;) {
    const size_t got = std::fread(piece + held, 1, kPiece - held, stream);
    held += got;
    size_t at = 0;
    for (; at + kComparisonRecordSize <= held; at += kComparisonRecordSize) {
      records.push_back(DecodeComparisonRecord(piece + at));
    }
    // Moves a cut record to the front for the next read to complete: of 30 bytes, two records are
    // decoded and 6 bytes stay. Fewer than 12 remain, so fread always has room and a count of 0
    // means end of file or an error.
    std::copy(piece + at, piece + held, piece);
    held -= at;
    if (got == 0) return !std::ferror(stream);
  }
}

}  // namespace vorn

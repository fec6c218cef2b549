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
// The head may be of any length: the records start after its zero byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

inline constexpr int kComparisonRecordSize = 12;

struct ComparisonRecord {
  uint32_t entry_start = 0;
  uint32_t entry_end = 0;
  uint32_t checksum = 0;
};

// The name of the listing file as a head holds it, and as vorndiff opens it:
// the text after the last "/" (the whole name when there is none), so that a
// head never leads outside the current directory. A backslash or a colon is
// part of a name on this host.
std::string ListingBaseName(std::string_view listing_name);

// The head for the listing file `listing_name`: ListingBaseName and one zero
// byte.
std::string ComparisonHead(std::string_view listing_name);

// Reads the head of `stream`, a comparison data file at its start: the bytes
// up to its zero byte (which is consumed) or the end of the file, however many.
std::string ReadComparisonHead(std::FILE* stream);

// A comparison head lies within a file's first bytes: a listing's base name is
// far shorter.
inline constexpr size_t kComparisonHeadLimit = 4096;

// Whether `first_bytes`, the first kComparisonHeadLimit bytes of a file (or
// all of a shorter one), begin with a comparison head: a zero byte, and before
// it a name whose ListingBaseName is not empty. A listing, which holds no zero
// byte, has none.
bool BeginsWithComparisonHead(std::string_view first_bytes);

enum class HeadRead {
  kHead,        // the head was read, its zero byte consumed
  kNoHead,      // no comparison head (BeginsWithComparisonHead)
  kReadFailed,  // the stream could not be read
};

// Reads the head of `stream` as ReadComparisonHead does, but only when the
// file begins with a comparison head: at most kComparisonHeadLimit bytes are
// read to tell.
HeadRead ReadCheckedComparisonHead(std::FILE* stream, std::string& head);

// Writes `record` as its 12 bytes. REQUIRES: dst has room for 12 bytes.
void EncodeComparisonRecord(const ComparisonRecord& record, unsigned char* dst);

// Reads the record stored in src[0..11].
ComparisonRecord DecodeComparisonRecord(const unsigned char* src);

// Reads every record of `stream`, positioned after the head, up to the last
// whole one (a trailing piece shorter than 12 bytes is no record), and appends
// them to `records` in file order. False when the stream reported a read
// error: the records read before it are appended all the same, but the file
// was not read to its end.
bool ReadComparisonRecords(std::FILE* stream, std::vector<ComparisonRecord>& records);

}  // namespace vorn

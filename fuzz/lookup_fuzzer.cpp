// The database lookup on arbitrary database bytes, checksums and measured
// sizes.
//
// Input: a 32-bit checksum, a mode byte (bit 0: sort the records first;
// bit 1: give a size that differs from the file's by the next byte, up or
// down), then the database bytes.
//
// Properties: a hit returns the title and type code of a record that holds
// the checksum, and counts it only for the types 1 to 8; a miss changes
// nothing. In a sorted database measured rightly, every checksum it holds is
// found, the sought one and every record's own.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/little_endian.h"
#include "refdata/console_type.h"
#include "refdata/database_lookup.h"
#include "refdata/database_record.h"

namespace {

constexpr size_t kRecord = vorn::kDatabaseRecordSize;

// Looks `checksum` up; checks a hit against the records and returns it.
bool LookUp(std::FILE* file, int64_t size, uint32_t checksum,
            const std::vector<std::string>& records) {
  std::string title = "untouched";
  std::string type_code = "none";
  vorn::FamilyCounts counts{};
  bool found = vorn::LookupChecksum(file, size, checksum, title, type_code, counts);
  int64_t counted = 0;
  for (int64_t n : counts) counted += n;
  if (!found) {
    VORN_FUZZ_CHECK(title == "untouched" && type_code == "none" && counted == 0);
    return false;
  }
  bool matches = false;
  for (const std::string& record : records) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(record.data());
    if (vorn::DecodeLe32(bytes) != checksum) continue;
    std::string stored = record.substr(5, vorn::kDatabaseTitleSize);
    stored = stored.substr(0, stored.find('\0'));
    uint8_t type = bytes[4];
    if (stored == title && type_code == vorn::TypeCodeOfRecord(type) &&
        counted == (type >= 1 && type <= 8 ? 1 : 0) && (counted == 0 || counts[type] == 1)) {
      matches = true;
    }
  }
  VORN_FUZZ_CHECK(matches);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorn::fuzz::EnterPrivateDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::fuzz::InputReader in{data, size};
  const uint32_t checksum = in.Number(4);
  const uint8_t mode = in.Byte();
  const uint8_t size_change = in.Byte();
  std::string bytes(in.Rest());

  std::vector<std::string> records;
  for (size_t at = 0; at + kRecord <= bytes.size(); at += kRecord)
    records.push_back(bytes.substr(at, kRecord));
  const bool sorted = (mode & 1) != 0;
  if (sorted) {
    std::stable_sort(records.begin(), records.end(),
                     [](const std::string& a, const std::string& b) {
                       return vorn::DecodeLe32(reinterpret_cast<const unsigned char*>(a.data())) <
                              vorn::DecodeLe32(reinterpret_cast<const unsigned char*>(b.data()));
                     });
    std::string tail = bytes.substr(records.size() * kRecord);
    bytes.clear();
    for (const std::string& record : records) bytes += record;
    bytes += tail;
  }
  std::FILE* file = vorn::fuzz::FileWith(bytes);
  int64_t measured = static_cast<int64_t>(bytes.size());
  const bool true_size = (mode & 2) == 0;
  if (!true_size) measured += (mode & 4) ? size_change : -static_cast<int64_t>(size_change);

  bool present = false;
  for (const std::string& record : records) {
    present |= vorn::DecodeLe32(reinterpret_cast<const unsigned char*>(record.data())) == checksum;
  }
  bool found = LookUp(file, measured, checksum, records);
  if (sorted && true_size) {
    VORN_FUZZ_CHECK(found == present);
    for (size_t i = 0; i < records.size() && i < 64; ++i) {
      uint32_t held = vorn::DecodeLe32(reinterpret_cast<const unsigned char*>(records[i].data()));
      VORN_FUZZ_CHECK(LookUp(file, measured, held, records));
    }
  }
  std::fclose(file);
  return 0;
}

/*
 * Converts database records field by field between the struct and its stored bytes, so neither
 * struct padding nor the machine's byte order reaches the file.
 */
#include "refdata/database_record.h"

#include <cstring>

#include "platform/little_endian.h"

namespace vorn {

void EncodeDatabaseRecord(const DatabaseRecord& record, unsigned char* dst) {
  EncodeLe32(dst, record.checksum);
  dst[4] = record.console_type;
  std::memcpy(dst + 5, record.title.data(), kDatabaseTitleSize);
}

DatabaseRecord DecodeDatabaseRecord(const unsigned char* src) {
  DatabaseRecord record;
  record.checksum = DecodeLe32(src);
  record.console_type = src[4];
  std::memcpy(record.title.data(), src + 5, kDatabaseTitleSize);
  return record;
}

bool ReadDatabaseRecord(std::FILE* stream, DatabaseRecord& record) {
  unsigned char bytes[kDatabaseRecordSize];
  // Decoding waits until all the bytes are in, so a short read never touches the caller's record.
  if (std::fread(bytes, 1, sizeof bytes, stream) != sizeof bytes) return false;
  record = DecodeDatabaseRecord(bytes);
  return true;
}

}  // namespace vorn

// The database file: a plain sequence of 35-byte records, no head, no trailer,
// in ascending order of checksum (unsigned).
//
//   offset 0, 4 bytes   checksum      RomChecksum of the dump, little-endian
//   offset 4, 1 byte    console_type  ConsoleType number (console_type.h)
//   offset 5, 30 bytes  title         as the listing's title column holds it:
//                                     padded with spaces, no terminating zero
//
// A trailing piece shorter than 35 bytes is never a record.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

namespace vorn {

inline constexpr int kDatabaseRecordSize = 35;
inline constexpr int kDatabaseTitleSize = 30;

struct DatabaseRecord {
  uint32_t checksum = 0;
  uint8_t console_type = 0;
  std::array<char, kDatabaseTitleSize> title{};  // exactly the 30 stored bytes
};

// Writes `record` as its 35 bytes. REQUIRES: dst has room for 35 bytes.
void EncodeDatabaseRecord(const DatabaseRecord& record, unsigned char* dst);

// Reads the record stored in src[0..34].
DatabaseRecord DecodeDatabaseRecord(const unsigned char* src);

// Reads the next record from `stream`, a binary stream at a record boundary.
// False when fewer than 35 bytes are left (a trailing piece is no record);
// `record` is then unchanged.
bool ReadDatabaseRecord(std::FILE* stream, DatabaseRecord& record);

}  // namespace vorn

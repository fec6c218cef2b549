// Little-endian numbers in the suite's binary files (database records, comparison
// records, vorndiff's scratch records) and in the archives it reads (ZIP
// directories, RAR headers, DEFLATE's stored blocks): least-significant byte
// first, whatever the host's byte order. Every record is read and written
// through these helpers, never by casting structs.
#pragma once

#include <cstdint>

namespace vorn {

// Stores `value` into dst[0..1], least-significant byte first.
// REQUIRES: dst has room for 2 bytes.
inline void EncodeLe16(unsigned char* dst, uint16_t value) {
  dst[0] = static_cast<unsigned char>(value);
  dst[1] = static_cast<unsigned char>(value >> 8);
}

// Reads the number that EncodeLe16 stored at src[0..1].
inline uint16_t DecodeLe16(const unsigned char* src) {
  return static_cast<uint16_t>(src[0] | (src[1] << 8));
}

// Stores `value` into dst[0..3], least-significant byte first.
// REQUIRES: dst has room for 4 bytes.
inline void EncodeLe32(unsigned char* dst, uint32_t value) {
  dst[0] = static_cast<unsigned char>(value);
  dst[1] = static_cast<unsigned char>(value >> 8);
  dst[2] = static_cast<unsigned char>(value >> 16);
  dst[3] = static_cast<unsigned char>(value >> 24);
}

// Reads the number that EncodeLe32 stored at src[0..3].
inline uint32_t DecodeLe32(const unsigned char* src) {
  return static_cast<uint32_t>(src[0]) | (static_cast<uint32_t>(src[1]) << 8) |
         (static_cast<uint32_t>(src[2]) << 16) | (static_cast<uint32_t>(src[3]) << 24);
}

// Reads a 64-bit number stored least-significant byte first at src[0..7].
inline uint64_t DecodeLe64(const unsigned char* src) {
  return static_cast<uint64_t>(DecodeLe32(src)) | static_cast<uint64_t>(DecodeLe32(src + 4)) << 32;
}

}  // namespace vorn

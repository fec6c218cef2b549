// Headers that dumps of the families no decoder recognises are often kept
// with, in front of the ROM. A file that begins with one is matched against a
// DAT file by its bytes behind the header and by its whole bytes (DATs of
// both kinds exist); the header changes nothing in its listing. The copier
// headers of the decoded families are the detector's to tell
// (listing/detected_format.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorn {

struct DumpHeader {
  std::string_view name;
  uint64_t mark_offset;   // where in the file its mark stands
  std::string_view mark;  // the bytes that tell the header
  uint64_t size;          // the header's bytes in front of the ROM
};

inline constexpr DumpHeader kDumpHeaders[] = {
    {"iNES / NES 2.0", 0, std::string_view("NES\x1A", 4), 16},
    {"fwNES (Famicom Disk System)", 0, std::string_view("FDS\x1A", 4), 16},
    {"Atari Lynx", 0, "LYNX", 64},
    {"Atari 7800", 1, "ATARI7800", 128},
};

// The first bytes of a file that a header's mark can need.
inline constexpr size_t kDumpHeaderMarkEnd = 10;

// The size of the header that a file of `file_size` bytes begins with, given
// its first `length` bytes at `head`; 0 when it begins with none. A file no
// longer than the header is no dump behind one.
uint64_t DumpHeaderSize(const unsigned char* head, size_t length, uint64_t file_size);

}  // namespace vorn

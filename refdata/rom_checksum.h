// The ROM checksum: CRC-32/CKSUM over an image's ROM data, told by a layout code
// how the data lies in the file, so that one cartridge gives one checksum
// whatever its copier header, storage layout or split into part files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "refdata/detected_format.h"

namespace vorn {

enum class ChecksumLayout : int {
  kUnknown = 0,  // a file no decoder recognised (NES, LYNX, 512-byte rules)
  kSnesLoRom = 1,
  kGenesisSmd = 2,  // interleaved in 16 KiB blocks
  kGenesisMgd = 3,  // odd bytes, then even bytes, in two halves
  kGenesisBin = 4,  // plain
  kGameBoy = 5,
  kNintendo64 = 6,  // fed in the byte-swapped order
  kPartFile = 7,    // second and later part of a split SNES LoROM or SMD image
  kSnesHiRom = 8,   // HiROM image with all its part files
};

// Checksums the file `path` by `layout` (a code outside 1 to 8 counts as 0).
// `size` is the file's length as the caller measured it (of the first file
// alone for split images; layout 8 measures its parts itself). `format` gives
// the copier header size, the SNES header position and the Nintendo 64 byte
// order: layout 6 takes the data in the byte-swapped order whichever order the
// file holds, so that the three files of one cartridge give one checksum.
//
// Returns the finished checksum of the bytes this call took in; 0 when the
// file cannot be opened (layouts 0 to 7, after printing "Could not open %s for
// reading\n"), 1 when a block of layout 3 or 4 came up short, 0xFFFFFFFF when
// not even the first part of layout 8 opens. `last_checksum` (held finished)
// is continued over the same bytes, so that presetting it to 0xFFFFFFFF and
// calling once per part file leaves the checksum of all parts in it; in the
// three failures it is left as it was. The message goes to `messages` when
// that is given, else to standard output.
//
// A size smaller than the layout's header leaves the data no limit: it runs
// to the end of the file (and for layouts 3 and 4 there is no block).
uint32_t RomChecksum(const std::string& path, ChecksumLayout layout, uint64_t size,
                     const DetectedFormat& format, uint32_t& last_checksum,
                     std::string* messages = nullptr);

// As above, reading from `stream`, the file `path` open for reading already
// (at any position; it stays open), so that it need not be opened again. A
// null `stream` opens `path`. Layout 8 opens its further parts by name.
uint32_t RomChecksum(std::FILE* stream, const std::string& path, ChecksumLayout layout,
                     uint64_t size, const DetectedFormat& format, uint32_t& last_checksum,
                     std::string* messages = nullptr);

}  // namespace vorn

// The format detector: which console family's image a file holds, and how it
// lies in the file, judged from fixed byte positions alone (never the name).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "listing/detected_format.h"

namespace vorn {

// Classifies the file `path` of `size` bytes, open already as `image` (null
// when it could not be opened; made unbuffered), into `format` and returns
// format.kind. A probe that starts past the file's end is not read. A file
// that could not be opened is unrecognised, and "Could not open file %s\n"
// is added to `messages` (the file's listing entry). The caller closes it.
DetectedKind DetectFormat(const std::string& path, std::FILE* image, uint64_t size,
                          DetectedFormat& format, std::string& messages);

// As above, reading the open file `descriptor` by position, without a stream
// (-1 when it could not be opened).
DetectedKind DetectFormat(const std::string& path, int descriptor, uint64_t size,
                          DetectedFormat& format, std::string& messages);

// As above, for the file `path`, opened and closed here.
DetectedKind DetectFormat(const std::string& path, DetectedFormat& format, std::string& messages);

// Whether the 32 bytes at `block` look like an SNES header block: enough
// title characters and accepted type, size, SRAM and country codes.
bool IsPlausibleSnesHeader(const unsigned char* block);

}  // namespace vorn

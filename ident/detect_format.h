// The format detector: which console family's image a file holds, and how it
// lies in the file, judged from fixed byte positions alone (never the name).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "listing/detected_format.h"

namespace vorn {

// Classifies the file `path` into `format` and returns format.kind. A file
// that cannot be opened prints "Could not open file %s\n" and is unrecognised.
DetectedKind DetectFormat(const std::string& path, DetectedFormat& format);

// As above, but the file stays open and is handed to the caller in `image`
// (null when it could not be opened), unbuffered; the caller closes it.
DetectedKind DetectFormat(const std::string& path, DetectedFormat& format, std::FILE*& image);

// As above, for the file `path` of `size` bytes that the caller opened already
// in `image` (null when it could not be opened; made unbuffered) and closes.
// A probe that starts past the file's end is not read. The message of a file
// that could not be opened goes to `messages` when that is given.
DetectedKind DetectFormat(const std::string& path, std::FILE* image, uint64_t size,
                          DetectedFormat& format, std::string* messages = nullptr);

// As above, reading the open file `descriptor` by position, without a stream
// (-1 when it could not be opened).
DetectedKind DetectFormat(const std::string& path, int descriptor, uint64_t size,
                          DetectedFormat& format, std::string* messages = nullptr);

// Whether the 32 bytes at `block` look like an SNES header block: enough
// title characters and accepted type, size, SRAM and country codes.
bool IsPlausibleSnesHeader(const unsigned char* block);

}  // namespace vorn

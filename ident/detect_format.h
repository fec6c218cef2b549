// The format detector: which console family's image a file holds, and how it
// lies in the file, judged from fixed byte positions alone (never the name).
#pragma once

#include <string>

#include "refdata/detected_format.h"

namespace vorn {

// Classifies the file `path` into `format` and returns format.kind. A file
// that cannot be opened prints "Could not open file %s\n" and is unrecognised.
int DetectFormat(const std::string& path, DetectedFormat& format);

// Whether the 32 bytes at `block` look like an SNES header block: enough
// title characters and accepted type, size, SRAM and country codes.
bool IsPlausibleSnesHeader(const unsigned char* block);

}  // namespace vorn

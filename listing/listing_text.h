// Small pieces of listing text shared by the driver and the decoders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "refdata/listing_fields.h"  // ChecksumText
#include "refdata/text_clean.h"

namespace vorn {

// "%-W.Ws": `text` cut after `width` bytes and padded with spaces to `width`.
// The text is taken as it is (no zero byte ends it; see UpToNul in refdata/text_clean.h).
std::string PadField(std::string_view text, size_t width);

// A game name of a DAT as a field of `width` columns shows it: "[" and "]"
// as "(" and ")", since the companion programs find the fields by their
// brackets (No-Intro's names of BIOS dumps begin with "[BIOS]"); cut after
// `width` bytes, but never inside a UTF-8 character; padded with spaces to
// `width` bytes.
std::string DatNameField(std::string_view name, size_t width);

// "Could not open file %s\n" with `path` as messages show it (MessageText):
// what the detector and the decoders say of a file they cannot open.
std::string CouldNotOpenFileLine(const std::string& path);

}  // namespace vorn

// Small pieces of listing text shared by the driver and the decoders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// The text as a listing shows it: every byte below 0x20 and the byte 0x7F
// becomes "?", so that a line end or a terminal control sequence inside a
// name or title can neither break the line nor reach the terminal.
std::string Printable(std::string_view text);

// "%-W.Ws": `text` cut after `width` bytes and padded with spaces to `width`.
// The text is taken as it is (no zero byte ends it; see UpToNul).
std::string PadField(std::string_view text, size_t width);

// The bytes of `text` before its first zero byte.
std::string_view UpToNul(std::string_view text);

// "Checksum=0x%8.8lX": the word, "0x" and eight upper-case hexadecimal digits.
std::string ChecksumText(uint32_t checksum);

}  // namespace vorn

/*
 * Formats short pieces of text for listing lines and messages.
 */
#include "listing/listing_text.h"

#include <cstdio>

namespace vorn {

std::string PadField(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

std::string ChecksumText(uint32_t checksum) {
  char text[24];
  // The cast matches %lX on every platform; the 19 characters and their terminator fit the buffer.
  std::snprintf(text, sizeof text, "Checksum=0x%8.8lX", static_cast<unsigned long>(checksum));
  return text;
}

std::string CouldNotOpenFileLine(const std::string& path) {
  return "Could not open file " + MessageText(path) + "\n";
}

}  // namespace vorn

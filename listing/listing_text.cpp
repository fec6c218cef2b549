#include "listing/listing_text.h"

#include <cstdio>

namespace vorn {

std::string Printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return shown;
}

std::string PadField(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

std::string_view UpToNul(std::string_view text) {
  size_t end = text.find('\0');
  return end == std::string_view::npos ? text : text.substr(0, end);
}

std::string ChecksumText(uint32_t checksum) {
  char text[24];
  std::snprintf(text, sizeof text, "Checksum=0x%8.8lX", static_cast<unsigned long>(checksum));
  return text;
}

}  // namespace vorn

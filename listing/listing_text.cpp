#include "listing/listing_text.h"

#include <cstdio>

namespace vorn {

std::string PadField(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

std::string CouldNotOpenFileLine(const std::string& path) {
  return "Could not open file " + MessageText(path) + "\n";
}

}  // namespace vorn

/*
 * Builds fixed-width fields, cut first and then padded so that they fill exactly their width in
 * bytes, and one message line.
 */
#include "listing/listing_text.h"

#include <cstdio>

namespace vorn {

std::string PadField(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

std::string DatNameField(std::string_view name, size_t width) {
  // With width 30, a two-byte character after 29 digits is dropped whole and a space fills its
  // place.
  std::string field(name.substr(0, CharacterBoundary(name, width)));
  for (char& c : field) {
    if (c == '[') c = '(';
    if (c == ']') c = ')';
  }
  field.resize(width, ' ');
  return field;
}

std::string CouldNotOpenFileLine(const std::string& path) {
  return "Could not open file " + MessageText(path) + "\n";
}

}  // namespace vorn

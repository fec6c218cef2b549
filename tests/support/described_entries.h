// Listing entries as the reader gives them, written out as text for readable
// failures.
#pragma once

#include <string>

#include "refdata/listing_entry.h"

namespace vorn::test {

// One entry: its place, its fields, and how it ended.
inline std::string Describe(const ListingEntry& e) {
  std::string text = std::to_string(e.start);
  text.append("-").append(std::to_string(e.end));
  text.append(" <").append(e.file_name).append("> <").append(e.type_field).append(">");
  text.append(" @").append(std::to_string(e.title_position)).append(" <").append(e.title);
  text.append(">");
  if (e.two_lines) text.append(" 2");
  if (e.has_third_field) text.append(" <").append(e.third_field).append(">");
  if (e.cut) text.append(" cut");
  return text;
}

}  // namespace vorn::test

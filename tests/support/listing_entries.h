// The two-line entries of a listing file, for the end-to-end tests that
// compare whole entries between the programs' outputs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::test {

// The entries of a listing file: each its two lines with their CR LF, up to
// the empty line before the summary.
inline std::vector<std::string> Entries(const std::string& listing) {
  std::vector<std::string> entries;
  size_t at = 0;
  while (at < listing.size() && listing[at] != '\r') {
    size_t first_end = listing.find("\r\n", at);
    if (first_end == std::string::npos) break;
    size_t second_end = listing.find("\r\n", first_end + 2);
    if (second_end == std::string::npos) break;
    entries.push_back(listing.substr(at, second_end + 2 - at));
    at = second_end + 2;
  }
  return entries;
}

// The entry of `listing` whose name column begins with `name` and a space (a
// failure of the test when there is none).
inline std::string EntryOf(const std::string& listing, const std::string& name) {
  for (const std::string& entry : Entries(listing)) {
    if (entry.rfind(name + " ", 0) == 0) return entry;
  }
  ADD_FAILURE() << name << " is not listed";
  return "";
}

}  // namespace vorn::test

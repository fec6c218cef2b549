#include "listing/listing_prefix.h"

#include <cinttypes>
#include <cstdio>

#include "listing/listing_text.h"

namespace vorn {

namespace {

// The file-name column as the listing shows it: brackets as parentheses,
// since the readers of a listing find the type and title groups by their
// brackets and a bracket in a name would mislead them. (Control bytes become
// "?" where the line is printed.)
std::string NameColumn(const std::string& name, NameLength length) {
  constexpr size_t kWidth = 12;
  std::string shown =
      length == NameLength::kWhole ? name : name.substr(0, CharacterBoundary(name, kWidth));
  for (char& c : shown) {
    if (c == '[') c = '(';
    if (c == ']') c = ')';
  }
  if (shown.size() < kWidth) shown.resize(kWidth, ' ');
  return shown;
}

}  // namespace

std::string PlainFilePrefix(const std::string& name, uint64_t size, const FileDate& date,
                            NameLength length) {
  // Day first, then month, then the year minus 1900 (three digits from 2000 on).
  char columns[96];
  // (Signed, so that a date before 1900 prints as a negative year rather
  // than as a huge number.)
  std::snprintf(columns, sizeof columns, "  %8" PRIu64 " %2.2d-%2.2d-%2.2d  ", size, date.day,
                date.month, date.years_since_1900);
  return NameColumn(name, length) + columns;
}

std::string ArchiveMemberPrefix(const std::string& archive_name, const std::string& member_name,
                                NameLength length) {
  return NameColumn(archive_name, length) + "  File=" + NameColumn(member_name, length) + "  ";
}

}  // namespace vorn

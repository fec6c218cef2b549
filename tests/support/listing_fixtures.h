// Listing text for the tests, in the columns vornscan writes into its listing
// file: every entry dated with the one fixture date, lines ending in CR LF.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vorn::test {

// The date of every fixture entry and of every file that SetFixtureDate
// touches (tests/support/test_support.h): 5 March 1997.
inline constexpr std::string_view kFixtureDate = "05-03-97";

// `text` cut or padded with spaces to `width`.
inline std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text.substr(0, width));
  padded.resize(width, ' ');
  return padded;
}

// "Checksum=0x%8.8lX", the third field of an entry with a checksum.
inline std::string ChecksumField(uint32_t checksum) {
  char text[32];
  std::snprintf(text, sizeof text, "Checksum=0x%8.8X", static_cast<unsigned>(checksum));
  return text;
}

// The columns before an entry's type group for a plain file of `size` bytes
// dated kFixtureDate: its name in 12, its size in 10, the date.
inline std::string EntryPrefix(std::string_view file_name, uint64_t size = 1048576) {
  char size_column[32];
  std::snprintf(size_column, sizeof size_column, "%10llu ", static_cast<unsigned long long>(size));
  std::string prefix = Padded(file_name, 12) + size_column;
  return prefix.append(kFixtureDate).append("  ");
}

// The first line of an entry whose type group begins with `type_field` exactly
// as given (the readers cut and compare it themselves).
inline std::string FirstLineWithTypeField(std::string_view file_name, std::string_view type_field,
                                          std::string_view title, std::string_view end = "\r\n") {
  std::string line = EntryPrefix(file_name);
  line.append("[").append(type_field).append("/16/USA] [");
  line.append(Padded(title, 30)).append("]").append(end);
  return line;
}

// The first line of an entry with the four-character type code `type_code`
// (padded with spaces as the scanner writes "GB  ").
inline std::string FirstLine(std::string_view file_name, std::string_view type_code,
                             std::string_view title, std::string_view end = "\r\n") {
  return FirstLineWithTypeField(file_name, Padded(type_code, 4), title, end);
}

// A second line whose third field is `third`.
inline std::string SecondLine(std::string_view third, std::string_view end = "\r\n") {
  return "[Maker               ] [   /   /   /   /   ]   [" + Padded(third, 30) + "]" +
         std::string(end);
}

inline std::string TwoLineEntry(std::string_view file_name, std::string_view type_code,
                                std::string_view title, std::string_view third = "") {
  return FirstLine(file_name, type_code, title) + SecondLine(third);
}

// A two-line entry of the file GAME.SMC as a listing made with checksums holds
// it: the type field as given, the title, and `third` (normally the checksum
// text) in the second line.
inline std::string Entry(std::string_view type_field, std::string_view title,
                         std::string_view third, std::string_view end = "\r\n") {
  return FirstLineWithTypeField("GAME.SMC", type_field, title, end) + SecondLine(third, end);
}

inline std::string Entry(std::string_view type_field, std::string_view title, uint32_t checksum) {
  return Entry(type_field, title, ChecksumField(checksum));
}

// The summary block that ends a listing file, starting with its empty line.
inline const std::string kSummaryBlock =
    "\r\nExamined 3 files along with 0 files in 0 archives\r\n"
    "SNES: 0001   SGEN: 0000   GB  : 0001   N64 : 0000\r\n"
    "NES : 0000   PCE : 0000   SMS : 0000   GG  : 0000\r\n"
    "LYNX: 0000   COLC: 0000   2600: 0000   5200: 0000\r\n";

}  // namespace vorn::test

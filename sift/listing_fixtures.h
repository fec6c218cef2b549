// Listing lines for the tests, in the columns vornscan writes them.
#pragma once

#include <string>
#include <string_view>

namespace vorn::test {

inline std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text.substr(0, width));
  padded.resize(width, ' ');
  return padded;
}

// The first line of an entry, ending in CR LF.
inline std::string FirstLine(std::string_view file_name, std::string_view type_code,
                             std::string_view title) {
  return Padded(file_name, 12) + "   1048576 05-03-97  [" + Padded(type_code, 4) +
         "/16/USA] [" + Padded(title, 30) + "]\r\n";
}

// A second line whose third field is `third`, ending in CR LF.
inline std::string SecondLine(std::string_view third) {
  return "[Maker               ] [   /   /   /   /   ]   [" + Padded(third, 30) + "]\r\n";
}

inline std::string TwoLineEntry(std::string_view file_name, std::string_view type_code,
                                std::string_view title, std::string_view third = "") {
  return FirstLine(file_name, type_code, title) + SecondLine(third);
}

// The summary block that ends a listing file.
inline const std::string kSummaryBlock =
    "\r\nExamined 3 files along with 0 files in 0 archives\r\n"
    "SNES: 0001   SGEN: 0000   GB  : 0001   N64 : 0000\r\n"
    "NES : 0000   PCE : 0000   SMS : 0000   GG  : 0000\r\n"
    "LYNX: 0000   COLC: 0000   2600: 0000   5200: 0000\r\n";

}  // namespace vorn::test

// The words and marks of a listing entry that vornscan writes and vornsift and
// vornkeep read back:
//
//   first line   NAME ... [TYPE/size/loc] [TITLE                         ]
//   second line  [maker               ] [flags...]   [THIRD FIELD                   ]
//
// The readers find the groups by their brackets, not by columns: the first
// "[" after the file-name column opens the type group, whose type code runs to
// the next "/"; the next "[" opens the title, which runs to the next "]"; a
// second line begins with "[", and its third "[" opens the third field. A
// third field that begins with the checksum word carries a checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr char kGroupOpen = '[';
inline constexpr char kGroupClose = ']';
inline constexpr char kTypeCodeEnd = '/';
// The file-name column runs from an entry's first byte to the first space.
inline constexpr char kFileNameEnd = ' ';
// An empty line (one that begins with a carriage return) ends the entries:
// the summary block after it is no entry.
inline constexpr char kEntriesEnd = '\r';

inline constexpr std::size_t kFileNameColumnWidth = 12;
inline constexpr std::size_t kTypeCodeWidth = 4;
inline constexpr std::size_t kTitleWidth = 30;

// A field the readers take (type field, title, third field) holds at most
// this many bytes; a longer one means the file is no listing.
inline constexpr std::size_t kListingFieldLimit = 39;

// The checksum text: the word, "0x" and eight upper-case hexadecimal digits.
inline constexpr std::string_view kChecksumWord = "Checksum=";
inline constexpr std::string_view kChecksumDigitsPrefix = "0x";

// "Checksum=0x%8.8lX": the checksum text of `checksum`.
std::string ChecksumText(uint32_t checksum);

}  // namespace vorn

// Text from outside (file names, titles from images and databases) made safe to
// print. Every program prints names through these, so a line end or a terminal
// control sequence inside a name can neither break a line nor reach the terminal.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// The text as a listing shows it: every byte below 0x20 and the byte 0x7F
// becomes "?". Bytes from 0x80 on stay (titles may hold katakana).
std::string Printable(std::string_view text);

// The text as a message shows it: as Printable, and the C1 controls too (the
// bytes 0x80 to 0x9F that are not part of a UTF-8 character, and the UTF-8
// characters U+0080 to U+009F), which a terminal takes as controls as well.
std::string MessageText(std::string_view text);

// The length of the longest start of `text` that holds at most `limit` bytes
// and ends between characters: a UTF-8 character is never cut; a byte that is
// not part of one counts as a character of its own.
size_t CharacterBoundary(std::string_view text, size_t limit);

// The bytes of `text` before its first zero byte.
std::string_view UpToNul(std::string_view text);

// ASCII case folding: only 'A'-'Z' and 'a'-'z' change, whatever the locale.
inline char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string LowerAscii(std::string_view text);

// True when `a` and `b` are equal but for the case of ASCII letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// True when `text` begins with `prefix`, the case of ASCII letters ignored.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// True when `text` ends with `suffix`, the case of ASCII letters ignored.
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix);

}  // namespace vorn

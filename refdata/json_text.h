// JSON text (RFC 8259) for the JSON Lines that vornscan writes: strings and
// objects, written into a std::string, one object a line.
//
// The texts come from outside (file names, header titles) and are bytes, not
// always UTF-8. A string is written as its bytes decode as UTF-8 where they
// can: each well-formed UTF-8 sequence (Unicode's table of them: no overlong
// form, no surrogate, nothing past U+10FFFF) stands as it is, unless it is a
// character that JSON escapes; every other byte B (0x80 to 0xFF) becomes the
// escape \udcBB, the lone low surrogate U+DC00 + B. That is the decoding that
// Python calls "surrogateescape" (PEP 383): a reader gets every byte back
// exactly, and a byte that is no UTF-8 never passes for the character of
// the same number ("\udce9" is the byte 0xE9, "\u00e9" or its two bytes the
// character é). Escaped as well: '"' and '\' as \" and \\; the control
// characters as \b, \t, \n, \f, \r or \u00XX (lower-case hexadecimal), and
// 0x7F as \u007f, so that no line of the file holds a raw control byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// Appends `bytes` as a JSON string, quotes included, by the rule above.
void AppendJsonString(std::string& out, std::string_view bytes);

// The length of the well-formed UTF-8 sequence that begins `bytes`; 0 when
// none does (and for an empty text).
size_t Utf8SequenceLength(std::string_view bytes);

// Writes one object's members in the order they are given. Each member is
// written whole at once; the object ends with End (or when nothing further
// is written to it: End must be called for the closing brace).
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(std::string& out);

  void String(std::string_view key, std::string_view value);
  void Unsigned(std::string_view key, uint64_t value);
  void Signed(std::string_view key, int64_t value);
  void Boolean(std::string_view key, bool value);
  // A member whose value is JSON text made by the caller (an array, an
  // object).
  void Raw(std::string_view key, std::string_view json);
  void End();

 private:
  void Key(std::string_view key);

  std::string& out_;
  bool first_ = true;
};

// Appends a JSON array of the strings in [begin, end).
template <typename Iterator>
void AppendJsonStringArray(std::string& out, Iterator begin, Iterator end) {
  out += '[';
  for (Iterator it = begin; it != end; ++it) {
    if (it != begin) out += ',';
    AppendJsonString(out, *it);
  }
  out += ']';
}

}  // namespace vorn

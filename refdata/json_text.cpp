/*
 * Turns arbitrary bytes into JSON strings and writes objects member by member into a caller's
 * string. AppendJsonString asks Utf8SequenceLength, at each byte from 0x80 up that it reaches,
 * whether a whole sequence can be copied. JsonObjectWriter sends keys and string values through it
 * and places the commas; it holds a reference to the output, which must outlive it.
 */
#include "refdata/json_text.h"

#include <cstdio>

namespace vorn {

namespace {

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

void AppendEscape(std::string& out, unsigned value) {
  // Room for six characters and the ending zero: the largest value passed is 0xDC00 + 0xFF =
  // 0xDCFF, four digits.
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", value);
  out += escape;
}

}  // namespace

size_t Utf8SequenceLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  // The range of the second byte, which the lead byte narrows; the further
  // bytes are 0x80 to 0xBF.
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 are left out, since they could only begin overlong forms of ASCII characters.
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (lead == 0xE0) {
    length = 3;
    // A lower second byte would encode a character below U+0800, which fits in two bytes.
    low = 0xA0;
  } else if (InRange(lead, 0xE1, 0xEC) || InRange(lead, 0xEE, 0xEF)) {
    length = 3;
  } else if (lead == 0xED) {
    length = 3;
    high = 0x9F;  // not the surrogates
  } else if (lead == 0xF0) {
    length = 4;
    low = 0x90;
  } else if (InRange(lead, 0xF1, 0xF3)) {
    length = 4;
  } else if (lead == 0xF4) {
    length = 4;
    high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // The size is tested first, so at(1) is never read past the end: E6 97 has length 3 but size 2,
  // and gives 0.
  if (bytes.size() < length || !InRange(at(1), low, high)) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!InRange(at(i), 0x80, 0xBF)) return 0;
  }
  return length;
}

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x80) {
      const size_t length = Utf8SequenceLength(bytes.substr(i));
      if (length == 0) {
        // Only one byte is used up, so the next is tried as a lead byte: E2 82 E2 82 AC becomes
        // two escapes, then one whole character.
        AppendEscape(out, 0xDC00 + byte);
        ++i;
      } else {
        out.append(bytes.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          AppendEscape(out, byte);
        } else {
          out += static_cast<char>(byte);
        }
    }
    ++i;
  }
  out += '"';
}

JsonObjectWriter::JsonObjectWriter(std::string& out) : out_(out) { out_ += '{'; }

void JsonObjectWriter::Key(std::string_view key) {
  if (!first_) out_ += ',';
  first_ = false;
  AppendJsonString(out_, key);
  out_ += ':';
}

void JsonObjectWriter::String(std::string_view key, std::string_view value) {
  Key(key);
  AppendJsonString(out_, value);
}

void JsonObjectWriter::Unsigned(std::string_view key, uint64_t value) {
  Key(key);
  out_ += std::to_string(value);
}

void JsonObjectWriter::Signed(std::string_view key, int64_t value) {
  Key(key);
  out_ += std::to_string(value);
}

void JsonObjectWriter::Boolean(std::string_view key, bool value) {
  Key(key);
  out_ += value ? "true" : "false";
}

// The text goes in unescaped and unchecked, so it must be one complete JSON value.
void JsonObjectWriter::Raw(std::string_view key, std::string_view json) {
  Key(key);
  out_ += json;
}

void JsonObjectWriter::End() { out_ += '}'; }

}  // namespace vorn

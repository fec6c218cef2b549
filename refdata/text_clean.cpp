/*
 * Replaces control characters by "?", finds where UTF-8 characters end, and compares text without
 * regard to ASCII case. Utf8Length decides what counts as one character for both MessageText and
 * CharacterBoundary, while Printable goes byte by byte and decodes nothing. The prefix and suffix
 * tests cut out a piece of the right length and leave the comparison to EqualsIgnoringCase.
 */
#include "refdata/text_clean.h"

#include <algorithm>

namespace vorn {

namespace {

bool IsListingControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// Length of the UTF-8 character that begins at text[i], or 0 when no valid one
// does (a stray continuation byte, an overlong form, a cut sequence).
size_t Utf8Length(std::string_view text, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  // 0xC0 and 0xC1 are left out: they could only begin overlong forms of ASCII characters.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F would give
    // a surrogate, U+D800 to U+DFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F would lie
    // beyond U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the loop, which reads text[i + k] without a bounds check.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char byte = static_cast<unsigned char>(text[i + k]);
    if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (IsListingControl(static_cast<unsigned char>(c))) c = '?';
  }
  return shown;
}

std::string MessageText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      shown += IsListingControl(byte) ? '?' : static_cast<char>(byte);
      ++i;
      continue;
    }
    const size_t length = Utf8Length(text, i);
    if (length == 0) {  // not UTF-8: a lone byte, a control from 0x80 to 0x9F
      shown += byte <= 0x9F ? '?' : static_cast<char>(byte);
      // Steps over one byte only, so that the bytes behind a bad lead are judged afresh.
      ++i;
    } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      shown += '?';  // U+0080 to U+009F
      i += length;
    } else {
      shown.append(text.substr(i, length));
      i += length;
    }
  }
  return shown;
}

size_t CharacterBoundary(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t end = 0;
  while (end < limit) {
    // At least 1, or a byte that is no UTF-8 would keep the loop in place for ever.
    const size_t length = std::max<size_t>(Utf8Length(text, end), 1);
    if (end + length > limit) break;
    end += length;
  }
  return end;
}

std::string_view UpToNul(std::string_view text) {
  size_t end = text.find('\0');
  return end == std::string_view::npos ? text : text.substr(0, end);
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace vorn

// A small JSON reader for the external lister's member list (member_list_json.h).
// It reads the whole grammar, nested to a fixed depth, and keeps only the
// fields of the members.
#include "platform/member_list_json.h"

#include <cstdint>

namespace vorn {
namespace {

// Skip calls itself once per level, so this bounds the stack that hostile or broken input can use
// up.
constexpr int kMaxDepth = 32;

// A cursor over the text that moves forward only. The methods return false when the text does not
// match, and may have moved by then, so a caller gives up on the first false instead of trying
// another reading. The text is viewed, not copied, and must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool AtEnd() {
    SkipSpace();
    return at_ == text_.size();
  }

  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }

  // Consumes `c` if it is the next character after white space; otherwise only the white space is
  // passed. Callers use it both to demand a character and to test for an optional one.
  bool Take(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // Returns a zero byte at the end of the text. Skip then falls through to Number, which finds no
  // characters and fails.
  char Peek() {
    SkipSpace();
    return at_ < text_.size() ? text_[at_] : '\0';
  }

  // Decodes a quoted string into `out` as UTF-8. Bytes outside escapes are copied unchanged. A
  // missing closing quote, an unknown escape or a bad hex group fails, with the part decoded so
  // far left in `out`.
  bool String(std::string& out) {
    out.clear();
    if (!Take('"')) return false;
    while (at_ < text_.size()) {
      char c = text_[at_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return false;
      char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t code = 0;
          if (!Hex4(code)) return false;
          // Characters above 0xFFFF are written as two escapes, a high surrogate and then a low
          // one.
          if (code >= 0xD800 && code < 0xDC00 && at_ + 1 < text_.size() && text_[at_] == '\\' &&
              text_[at_ + 1] == 'u') {
            at_ += 2;
            uint32_t low = 0;
            if (!Hex4(low)) return false;
            if (low >= 0xDC00 && low < 0xE000) {
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else {
              // The second escape is no low surrogate, so the two are kept as separate codes; the
              // second is appended below.
              AppendUtf8(out, code);
              code = low;
            }
          }
          AppendUtf8(out, code);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  // A number, kept when it is a whole number that fits.
  bool Number(uint64_t& value, bool& whole) {
    SkipSpace();
    size_t start = at_;
    value = 0;
    whole = true;
    if (at_ < text_.size() && text_[at_] == '-') {
      whole = false;
      ++at_;
    }
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      uint64_t digit = static_cast<uint64_t>(text_[at_] - '0');
      // Tested before multiplying, since the product would wrap. With 1844674407370955161 read so
      // far, a next digit 5 just reaches UINT64_MAX, while 6 clears `whole`. The digits are still
      // consumed, so the cursor ends behind the number.
      if (value > (UINT64_MAX - digit) / 10) whole = false;
      value = value * 10 + digit;
      ++at_;
    }
    // Fractions and exponents are passed over loosely, without checking their form; they only make
    // the number not whole.
    while (at_ < text_.size() &&
           (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E' || text_[at_] == '+' ||
            text_[at_] == '-' || (text_[at_] >= '0' && text_[at_] <= '9'))) {
      whole = false;
      ++at_;
    }
    return at_ > start;
  }

  // Near the end substr yields a shorter piece, which cannot equal the word, so no separate length
  // check is needed.
  bool Word(std::string_view word) {
    SkipSpace();
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // Any value, skipped.
  bool Skip(int depth) {
    // Callers outside start at depth 1, so a value inside 32 enclosing arrays or objects is
    // refused.
    if (depth > kMaxDepth) return false;
    char c = Peek();
    std::string text;
    uint64_t number = 0;
    bool whole = false;
    switch (c) {
      case '"': return String(text);
      case '{':
        Take('{');
        // The empty object is handled first because the loop demands a field, which also makes a
        // comma before the closing brace an error.
        if (Take('}')) return true;
        do {
          if (!String(text) || !Take(':') || !Skip(depth + 1)) return false;
        } while (Take(','));
        return Take('}');
      case '[':
        Take('[');
        if (Take(']')) return true;
        do {
          if (!Skip(depth + 1)) return false;
        } while (Take(','));
        return Take(']');
      case 't': return Word("true");
      case 'f': return Word("false");
      case 'n': return Word("null");
      default: return Number(number, whole);
    }
  }

  // A field that means yes: true, or a number other than 0.
  bool Truth(bool& value) {
    char c = Peek();
    // The comma operator sets `value` first and then returns whether the whole word was there.
    if (c == 't') return value = true, Word("true");
    if (c == 'f') return value = false, Word("false");
    uint64_t number = 0;
    bool whole = false;
    // Strings, objects, arrays and null count as no, but must still be well formed to be passed.
    if (c == '"' || c == '{' || c == '[' || c == 'n') {
      value = false;
      return Skip(1);
    }
    if (!Number(number, whole)) return false;
    value = !whole || number != 0;
    return true;
  }

 private:
  // Reads exactly four hex digits, in either case; 16 marks a character that is none.
  bool Hex4(uint32_t& code) {
    if (at_ + 4 > text_.size()) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      char h = text_[at_++];
      uint32_t digit = h >= '0' && h <= '9'   ? static_cast<uint32_t>(h - '0')
                       : h >= 'a' && h <= 'f' ? static_cast<uint32_t>(h - 'a' + 10)
                       : h >= 'A' && h <= 'F' ? static_cast<uint32_t>(h - 'A' + 10)
                                              : 16;
      if (digit == 16) return false;
      code = code * 16 + digit;
    }
    return true;
  }

  // Uses one to four bytes, by the size of the code: 0xE9 becomes C3 A9, and 0x1F3AE becomes F0 9F
  // 8E AE.
  static void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

// Reads one object of the array, with its fields in any order. Unknown fields are skipped, and
// when a key is repeated the later name or number replaces the earlier.
bool ReadMember(Reader& reader, ListedMember& member) {
  if (!reader.Take('{')) return false;
  bool has_name = false, has_index = false;
  if (!reader.Take('}')) {
    do {
      std::string key;
      if (!reader.String(key) || !reader.Take(':')) return false;
      uint64_t number = 0;
      bool whole = false, flag = false;
      if (key == "XADFileName") {
        if (!reader.String(member.path)) return false;
        has_name = true;
      } else if (key == "XADIndex" || key == "XADFileSize") {
        // A negative, fractional or too large number fails the whole list rather than giving a
        // wrong index or size.
        if (!reader.Number(number, whole) || !whole) return false;
        (key == "XADIndex" ? member.index : member.size) = number;
        has_index = has_index || key == "XADIndex";
      } else if (key == "XADIsDirectory" || key == "XADIsLink" || key == "XADIsResourceFork" ||
                 key == "XADIsHardLink" || key == "XADIsCharacterDevice" ||
                 key == "XADIsBlockDevice" || key == "XADIsFIFO") {
        if (!reader.Truth(flag)) return false;
        // Only ever cleared: one kind that says yes is enough, and a later field that says no does
        // not undo it.
        if (flag) member.plain_file = false;
      } else if (!reader.Skip(1)) {
        return false;
      }
    } while (reader.Take(','));
    if (!reader.Take('}')) return false;
  }
  // The size may be missing and then stays 0; a name and an index may not.
  return has_name && has_index;
}

}  // namespace

// Walks the outer object and appends to `members` without clearing it. A list without the contents
// key succeeds and adds nothing.
bool ParseMemberList(std::string_view json, std::vector<ListedMember>& members) {
  Reader reader(json);
  if (!reader.Take('{')) return false;
  if (!reader.Take('}')) {
    do {
      std::string key;
      if (!reader.String(key) || !reader.Take(':')) return false;
      if (key != "lsarContents") {
        if (!reader.Skip(1)) return false;
        continue;
      }
      if (!reader.Take('[')) return false;
      // In a do-while loop, continue goes to the condition, so the comma before the next key is
      // still taken.
      if (reader.Take(']')) continue;
      do {
        ListedMember member;
        if (!ReadMember(reader, member)) return false;
        members.push_back(std::move(member));
      } while (reader.Take(','));
      if (!reader.Take(']')) return false;
    } while (reader.Take(','));
    if (!reader.Take('}')) return false;
  }
  // Anything but white space after the closing brace means that this was not just one object.
  return reader.AtEnd();
}

}  // namespace vorn

#include "sift/sort_key.h"

#include <algorithm>
#include <array>

#include "refdata/console_type.h"
#include "refdata/listing_fields.h"

namespace vorn {

namespace {

// A name that begins with this many spaces is no name.
constexpr std::size_t kBlankNameLength = 25;

struct TypeLetterEntry {
  std::string_view code;
  char letter;
};

// The type codes of the console type table (the twelve families and "UNKN")
// sort in their byte order, and a blank code (no type recorded) after them.
constexpr std::array<TypeLetterEntry, kConsoleTypes.size() + 2> MakeTypeLetters() {
  std::array<TypeLetterEntry, kConsoleTypes.size() + 2> letters{};
  std::size_t count = 0;
  for (const ConsoleTypeInfo& info : kConsoleTypes) letters[count++].code = info.code;
  letters[count++].code = kUnknownConsoleInfo.code;
  std::sort(letters.begin(), letters.begin() + count,
            [](const TypeLetterEntry& a, const TypeLetterEntry& b) { return a.code < b.code; });
  letters[count++].code = "    ";
  for (std::size_t i = 0; i < count; ++i) letters[i].letter = static_cast<char>('A' + i);
  return letters;
}

constexpr std::array<TypeLetterEntry, kConsoleTypes.size() + 2> kTypeLetters = MakeTypeLetters();

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The low eight bits of the decimal number at the start of `text` (leading
// blanks and a sign allowed), 0 when there is none. Working modulo 256 keeps
// any number of digits exact without overflow.
unsigned LowBitsOfLeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  unsigned value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = (value * 10 + static_cast<unsigned>(text[i] - '0')) & 0xFF;
  }
  return negative ? (256 - value) & 0xFF : value;
}

}  // namespace

char TypeLetter(std::string_view type_field) {
  std::string_view code = type_field.substr(0, kTypeCodeWidth);
  for (const TypeLetterEntry& entry : kTypeLetters) {
    if (code == entry.code) return entry.letter;
  }
  // The letter is one byte: codes past 255 wrap as a byte does.
  char letter = static_cast<char>((90 + LowBitsOfLeadingNumber(type_field)) & 0xFF);
  return letter == 'Z' ? 'O' : letter;
}

void BuildEntrySortKey(std::string& key, std::string_view file_name, std::string_view type_field,
                       std::string_view name) {
  if (name.starts_with(kChecksumWord)) {
    // The digits lead: "Checksum=0x" goes.
    name.remove_prefix(std::min(kChecksumWord.size() + kChecksumDigitsPrefix.size(), name.size()));
  } else if (name.size() >= kBlankNameLength && name.find_first_not_of(' ') >= kBlankNameLength) {
    name = file_name;
  }
  key.assign(1, TypeLetter(type_field));
  key.append(name);
}

void SetSortKey(SortEntry& entry, std::string_view full_key) {
  std::size_t kept = full_key.size() < kStoredKeyLength ? full_key.size() : kStoredKeyLength;
  std::array<unsigned char, 16> packed{};
  for (std::size_t i = 0; i < kept; ++i) packed[i] = static_cast<unsigned char>(full_key[i]);
  packed[14] = static_cast<unsigned char>(kept);
  packed[15] = full_key.size() > kStoredKeyLength ? 1 : 0;
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  for (std::size_t i = 0; i < 8; ++i) high = (high << 8) | packed[i];
  for (std::size_t i = 8; i < 16; ++i) low = (low << 8) | packed[i];
  entry.key_high = high;
  entry.key_low = low;
}

}  // namespace vorn

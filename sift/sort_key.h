// The sort key of a listing entry: a type letter that puts the console types
// in their order, followed by the entry's name. Only the first 14 characters
// (the letter and 13 of the name) are kept; the ordering still depends on
// whether the whole key was longer than that, which decides where an entry
// goes among earlier entries with the same kept key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr std::size_t kStoredKeyLength = 14;

// The letter of a type field (the text between the first "[" of an entry and
// the next "/"): the type codes of the console type table in their byte
// order, "A" for "AT26" up to "M" for "UNKN", then "N" for four blanks. Any
// other field gives the character 90 plus the low eight bits of the decimal
// number it begins with, or "O" when that would be "Z".
char TypeLetter(std::string_view type_field);

// Sets `key` to the sort key of an entry from its fields: the type letter
// followed by the name, where a checksum name loses its "Checksum=0x" so that
// its digits lead and a name that begins with 25 spaces is replaced by the
// file-name field.
void BuildEntrySortKey(std::string& key, std::string_view file_name, std::string_view type_field,
                       std::string_view name);

// An entry as the sort holds it: where its bytes lie in the input and its
// kept key packed for fast comparison. The key bytes are padded with zeros
// and followed by their count, so comparing (key_high, key_low) compares the
// kept keys byte by byte, a key that is a prefix of another being the smaller.
// The low byte of key_low says whether the whole key was longer than the kept
// one (1) or not (0).
struct SortEntry {
  std::uint64_t key_high = 0;
  std::uint64_t key_low = 0;
  std::uint64_t sequence = 0;  // position in the input, counting entries from 0
  std::uint64_t offset = 0;    // of the entry's first byte in the input
  std::uint64_t length = 0;    // bytes of the entry, line ends included
};

// Packs the first kStoredKeyLength bytes of `full_key` into `entry`.
void SetSortKey(SortEntry& entry, std::string_view full_key);

inline bool KeyWasCut(const SortEntry& entry) { return (entry.key_low & 0xFF) != 0; }

inline bool SameStoredKey(const SortEntry& a, const SortEntry& b) {
  return a.key_high == b.key_high && (a.key_low >> 8) == (b.key_low >> 8);
}

}  // namespace vorn

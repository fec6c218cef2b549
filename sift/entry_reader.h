// Splits a listing into its entries for the sort, block by block. An entry is
// the first line of a listing entry and, when the next line begins with "[",
// that second line; each is kept as its position, its length and its sort key.
// The empty line before the summary block ends the entries.
//
// The fields an entry's key is built from:
// - the file-name field: from the entry's first byte up to the first space
//   (of any length; only its first 14 bytes are kept);
// - the type field: after the next "[" up to the next "/" (at most 39);
// - the name: after the next "[" up to the next "]" (at most 39); when the
//   name comes from the second line, after the third "[" of that line.
// A longer field makes the listing invalid. An entry whose last line has no
// line end is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sift/sort_key.h"

namespace vorn {

struct EntryReader {
  enum class State {
    kEntryStart,
    kFileName,
    kSkipToType,
    kType,
    kSkipToName,
    kName,
    kRestOfFirstLine,
    kAfterFirstLine,
    kSkipToSecondBracket,
    kSkipToThirdBracket,
    kSecondLineName,
    kRestOfSecondLine,
    kAfterSecondLine,
    kStopped,
  };

  bool by_second_line = false;                // -2: the name is the third field of the second line
  std::vector<SortEntry>* entries = nullptr;  // complete entries are appended here

  State state = State::kEntryStart;
  bool invalid = false;        // a field was too long; reading stopped
  std::uint64_t consumed = 0;  // bytes fed so far
  std::uint64_t entry_start = 0;
  std::string file_name;  // the first kStoredKeyLength bytes of the field
  std::string type_field;
  std::string name;
  std::string key;  // reused for every entry
};

// Reads the next block of the input. Returns false once reading has stopped
// (the entries ended or the listing is invalid): further bytes are not wanted.
// Appending to the entries may throw std::bad_alloc.
bool FeedEntryReader(EntryReader& reader, std::string_view block);

// The input has ended: an entry whose lines are all complete is kept.
void FinishEntryReader(EntryReader& reader);

// Sets `key` to the sort key of an entry from its fields: the type letter followed by the
// name, where a checksum name loses its "Checksum=0x" so that its digits lead
// and a name that begins with 25 spaces is replaced by the file-name field.
void BuildEntrySortKey(std::string& key, std::string_view file_name, std::string_view type_field,
                       std::string_view name);

}  // namespace vorn

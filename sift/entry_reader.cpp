#include "sift/entry_reader.h"

#include <algorithm>

namespace vorn {

namespace {

constexpr std::size_t kFieldLimit = 39;
constexpr std::string_view kChecksumWord = "Checksum=";
constexpr std::size_t kChecksumPrefixLength = 11;  // "Checksum=0x"
constexpr std::size_t kBlankNameLength = 25;

using State = EntryReader::State;

enum class Take { kMore, kDone, kTooLong };

// Appends the bytes of `block` from `i` up to `stop` to `field`; consumes the
// stop byte when it is there.
Take TakeField(std::string& field, std::size_t limit, char stop, std::string_view block,
               std::size_t& i) {
  std::size_t end = block.find(stop, i);
  std::size_t last = end == std::string_view::npos ? block.size() : end;
  if (field.size() + (last - i) > limit) return Take::kTooLong;
  field.append(block.data() + i, last - i);
  if (end == std::string_view::npos) {
    i = block.size();
    return Take::kMore;
  }
  i = end + 1;
  return Take::kDone;
}

// Moves `i` past the next `target`; false when the block ends first.
bool SkipPast(char target, std::string_view block, std::size_t& i) {
  std::size_t found = block.find(target, i);
  if (found == std::string_view::npos) {
    i = block.size();
    return false;
  }
  i = found + 1;
  return true;
}

void FinishEntry(EntryReader& reader, std::uint64_t end) {
  BuildEntrySortKey(reader.key, reader.file_name, reader.type_field, reader.name);
  SortEntry entry;
  SetSortKey(entry, reader.key);
  entry.sequence = reader.entries->size();
  entry.offset = reader.entry_start;
  entry.length = end - reader.entry_start;
  reader.entries->push_back(entry);
}

// A field that runs on and on: the listing is not one the sort can read.
void Reject(EntryReader& reader) {
  reader.invalid = true;
  reader.state = State::kStopped;
}

// The byte after an entry's last line: the empty line before the summary (it
// begins with a carriage return) ends the entries; anything else begins the
// next entry.
void EndEntry(EntryReader& reader, char next, std::uint64_t next_offset) {
  FinishEntry(reader, next_offset);
  reader.state = next == '\r' ? State::kStopped : State::kEntryStart;
}

}  // namespace

void BuildEntrySortKey(std::string& key, std::string_view file_name, std::string_view type_field,
                       std::string_view name) {
  if (name.starts_with(kChecksumWord)) {
    name.remove_prefix(std::min(kChecksumPrefixLength, name.size()));
  } else if (name.size() >= kBlankNameLength && name.find_first_not_of(' ') >= kBlankNameLength) {
    name = file_name;
  }
  key.assign(1, TypeLetter(type_field));
  key.append(name);
}

bool FeedEntryReader(EntryReader& reader, std::string_view block) {
  std::size_t i = 0;
  while (i < block.size() && reader.state != State::kStopped) {
    const std::uint64_t here = reader.consumed + i;
    switch (reader.state) {
      case State::kEntryStart:
        reader.entry_start = here;
        reader.file_name.clear();
        reader.type_field.clear();
        reader.name.clear();
        reader.state = State::kFileName;
        break;
      case State::kFileName: {
        // The field may be of any length (a listing of whole names holds
        // paths); the key takes at most 13 of its characters, and one more
        // tells whether the key was cut.
        std::size_t end = block.find(' ', i);
        std::size_t last = end == std::string_view::npos ? block.size() : end;
        std::size_t room = kStoredKeyLength - std::min(reader.file_name.size(), kStoredKeyLength);
        reader.file_name.append(block.data() + i, std::min(room, last - i));
        i = last;
        if (end != std::string_view::npos) {
          ++i;
          reader.state = State::kSkipToType;
        }
        break;
      }
      case State::kSkipToType:
        if (SkipPast('[', block, i)) reader.state = State::kType;
        break;
      case State::kType:
        switch (TakeField(reader.type_field, kFieldLimit, '/', block, i)) {
          case Take::kTooLong: Reject(reader); break;
          case Take::kDone: reader.state = State::kSkipToName; break;
          case Take::kMore: break;
        }
        break;
      case State::kSkipToName:
        if (SkipPast('[', block, i)) reader.state = State::kName;
        break;
      case State::kName:
        switch (TakeField(reader.name, kFieldLimit, ']', block, i)) {
          case Take::kTooLong: Reject(reader); break;
          case Take::kDone: reader.state = State::kRestOfFirstLine; break;
          case Take::kMore: break;
        }
        break;
      case State::kRestOfFirstLine:
        if (SkipPast('\n', block, i)) reader.state = State::kAfterFirstLine;
        break;
      case State::kAfterFirstLine:
        if (block[i] == '[') {
          ++i;
          reader.state =
              reader.by_second_line ? State::kSkipToSecondBracket : State::kRestOfSecondLine;
        } else {
          EndEntry(reader, block[i], here);
        }
        break;
      case State::kSkipToSecondBracket:
        if (SkipPast('[', block, i)) reader.state = State::kSkipToThirdBracket;
        break;
      case State::kSkipToThirdBracket:
        if (SkipPast('[', block, i)) {
          reader.name.clear();
          reader.state = State::kSecondLineName;
        }
        break;
      case State::kSecondLineName:
        switch (TakeField(reader.name, kFieldLimit, ']', block, i)) {
          case Take::kTooLong: Reject(reader); break;
          case Take::kDone: reader.state = State::kRestOfSecondLine; break;
          case Take::kMore: break;
        }
        break;
      case State::kRestOfSecondLine:
        if (SkipPast('\n', block, i)) reader.state = State::kAfterSecondLine;
        break;
      case State::kAfterSecondLine: EndEntry(reader, block[i], here); break;
      case State::kStopped: break;
    }
  }
  reader.consumed += i;
  return reader.state != State::kStopped;
}

void FinishEntryReader(EntryReader& reader) {
  if (reader.state == State::kAfterFirstLine || reader.state == State::kAfterSecondLine) {
    FinishEntry(reader, reader.consumed);
  }
  // Anything else is an entry cut off inside a line, or none at all.
  reader.state = State::kStopped;
}

}  // namespace vorn

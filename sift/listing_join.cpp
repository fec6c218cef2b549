#include "sift/listing_join.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vorn {

namespace {

constexpr std::size_t kReadBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kTypeCodeLength = 4;
constexpr std::size_t kNameLength = 30;
constexpr std::size_t kFileNameColumn = 12;
constexpr std::string_view kChecksumWord = "Checksum=";

// One input of the join: a buffer that holds at least the current entry
// whole, however long it is, refilled in large blocks.
struct EntrySource {
  ListingInput* input = nullptr;
  std::vector<char> buffer;
  std::size_t begin = 0;  // first byte not yet handed out
  std::size_t end = 0;    // end of the bytes read
  bool at_end = false;    // the input has no more bytes
};

// Reads more input behind the unread bytes, moving them to the front first
// and growing the buffer when they fill it. False at the end of the input.
bool Refill(EntrySource& source) {
  if (source.at_end) return false;
  if (source.begin > 0) {
    std::memmove(source.buffer.data(), source.buffer.data() + source.begin,
                 source.end - source.begin);
    source.end -= source.begin;
    source.begin = 0;
  }
  if (source.end == source.buffer.size()) {
    source.buffer.resize(std::max(kReadBlockBytes, source.buffer.size() * 2));
  }
  std::size_t got = ReadBlock(*source.input, source.buffer.data() + source.end,
                              source.buffer.size() - source.end);
  if (got == 0) {
    source.at_end = true;
    return false;
  }
  source.end += got;
  return true;
}

// The next entry: two lines, each up to and including its "\n". False when
// the input ends before both are complete; that entry is dropped.
bool NextEntry(EntrySource& source, std::string_view& entry) {
  std::size_t scan = source.begin;
  int lines = 0;
  while (lines < 2) {
    const char* data = source.buffer.data();
    const void* found = scan < source.end ? std::memchr(data + scan, '\n', source.end - scan)
                                          : nullptr;
    if (found != nullptr) {
      scan = static_cast<std::size_t>(static_cast<const char*>(found) - data) + 1;
      ++lines;
      continue;
    }
    std::size_t scanned = scan - source.begin;
    if (!Refill(source)) return false;
    scan = source.begin + scanned;
  }
  entry = std::string_view(source.buffer.data() + source.begin, scan - source.begin);
  source.begin = scan;
  return true;
}

// Position just after the n-th "[" of `text` (counting from 1), or npos.
std::size_t AfterBracket(std::string_view text, int n, std::size_t from = 0) {
  std::size_t at = from;
  for (int i = 0; i < n; ++i) {
    std::size_t found = text.find('[', at);
    if (found == std::string_view::npos) return std::string_view::npos;
    at = found + 1;
  }
  return at;
}

std::string_view Field(std::string_view text, std::size_t at, std::size_t length) {
  if (at == std::string_view::npos) return {};
  return text.substr(at, length);
}

bool IsBlankName(std::string_view name) {
  return name.size() == kNameLength && name.find_first_not_of(' ') == std::string_view::npos;
}

int CompareKeys(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);  // unsigned bytes
  if (order != 0) return order;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Writes the pending entry (when there is one) and every further complete
// entry of `source`.
void CopyRest(EntrySource& source, bool pending, std::string_view entry, ListingOutput& output) {
  if (!pending) return;
  do {
    Write(output, entry);
  } while (NextEntry(source, entry));
}

}  // namespace

void BuildJoinKey(std::string& key, std::string_view entry, bool by_second_line) {
  std::size_t type_at = AfterBracket(entry, 1);
  key.assign(Field(entry, type_at, kTypeCodeLength));
  std::size_t name_at = by_second_line ? AfterBracket(entry, 5)
                        : type_at == std::string_view::npos ? type_at
                                                            : AfterBracket(entry, 1, type_at);
  std::string_view name = Field(entry, name_at, kNameLength);
  if (name_at == std::string_view::npos || name.starts_with(kChecksumWord) || IsBlankName(name)) {
    name = entry.substr(0, kFileNameColumn);
  }
  key.append(name);
}

void JoinListings(ListingInput& first, ListingInput& second, ListingOutput& output,
                  bool by_second_line) {
  EntrySource a;
  a.input = &first;
  EntrySource b;
  b.input = &second;
  std::string_view entry_a;
  std::string_view entry_b;
  std::string key_a;
  std::string key_b;
  bool have_a = NextEntry(a, entry_a);
  bool have_b = NextEntry(b, entry_b);
  if (have_a) BuildJoinKey(key_a, entry_a, by_second_line);
  if (have_b) BuildJoinKey(key_b, entry_b, by_second_line);
  while (have_a && have_b) {
    int order = CompareKeys(key_a, key_b);
    if (order <= 0) {
      Write(output, entry_a);
      if (order == 0) Write(output, entry_b);
      have_a = NextEntry(a, entry_a);
      if (have_a) BuildJoinKey(key_a, entry_a, by_second_line);
    } else {
      Write(output, entry_b);
    }
    if (order >= 0) {
      have_b = NextEntry(b, entry_b);
      if (have_b) BuildJoinKey(key_b, entry_b, by_second_line);
    }
  }
  CopyRest(a, have_a, entry_a, output);
  CopyRest(b, have_b, entry_b, output);
}

}  // namespace vorn

#include "sift/listing_join.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "refdata/listing_fields.h"

namespace vorn {

namespace {

constexpr std::size_t kReadBlockBytes = std::size_t{128} << 10;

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
    const void* found =
        scan < source.end ? std::memchr(data + scan, '\n', source.end - scan) : nullptr;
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
  if (source.input->progress != nullptr) source.input->progress->Add(1, entry.size());
  return true;
}

// Position of the first "[" of `text` at or after `at`, or text.size(). The
// brackets of an entry lie a few dozen bytes apart, too close for a library
// search to pay for its call, so eight bytes are tested at a time.
std::size_t FindBracket(std::string_view text, std::size_t at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  constexpr std::uint64_t kBrackets = kOnes * static_cast<unsigned char>(kGroupOpen);
  while (at + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    std::uint64_t zeroed = word ^ kBrackets;  // a zero byte where a "[" is
    std::uint64_t found = (zeroed - kOnes) & ~zeroed & kHighBits;
    if (found != 0) {
      // The lowest flagged byte is always a true match.
      int bit = std::endian::native == std::endian::little ? std::countr_zero(found)
                                                           : std::countl_zero(found);
      return at + static_cast<std::size_t>(bit / 8);
    }
    at += 8;
  }
  while (at < text.size() && text[at] != kGroupOpen) ++at;
  return at;
}

// Position just after the n-th "[" of `text` from `from` on (counting from
// 1), or npos.
std::size_t AfterBracket(std::string_view text, int n, std::size_t from = 0) {
  std::size_t at = from;
  for (int i = 0; i < n; ++i) {
    at = FindBracket(text, at);
    if (at == text.size()) return std::string_view::npos;
    ++at;
  }
  return at;
}

std::string_view Field(std::string_view text, std::size_t at, std::size_t length) {
  if (at == std::string_view::npos) return {};
  return text.substr(at, length);
}

bool IsBlankName(std::string_view name) {
  static constexpr std::string_view kBlankName = "                              ";
  static_assert(kBlankName.size() == kTitleWidth);
  return name == kBlankName;
}

// A join key as the two parts of the entry it is made of; the entry stays in
// its input's buffer until the key has been used.
struct JoinKey {
  std::string_view type_code;
  std::string_view name;
};

JoinKey MakeJoinKey(std::string_view entry, bool by_second_line) {
  JoinKey key;
  std::size_t type_at = AfterBracket(entry, 1);
  key.type_code = Field(entry, type_at, kTypeCodeWidth);
  std::size_t name_at = by_second_line                      ? AfterBracket(entry, 5)
                        : type_at == std::string_view::npos ? type_at
                                                            : AfterBracket(entry, 1, type_at);
  key.name = Field(entry, name_at, kTitleWidth);
  if (name_at == std::string_view::npos || key.name.starts_with(kChecksumWord) ||
      IsBlankName(key.name)) {
    key.name = entry.substr(0, kFileNameColumnWidth);
  }
  return key;
}

// Byte order of unsigned bytes, a text that is a prefix of another first.
int CompareTexts(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (order != 0) return order;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Compares the keys as the texts type code + name.
int CompareKeys(const JoinKey& a, const JoinKey& b) {
  if (a.type_code.size() == b.type_code.size()) {
    int order = CompareTexts(a.type_code, b.type_code);
    return order != 0 ? order : CompareTexts(a.name, b.name);
  }
  // A type code cut short by the end of its entry: compare the whole texts.
  std::string whole_a(a.type_code);
  whole_a.append(a.name);
  std::string whole_b(b.type_code);
  whole_b.append(b.name);
  return CompareTexts(whole_a, whole_b);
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
  JoinKey parts = MakeJoinKey(entry, by_second_line);
  key.assign(parts.type_code);
  key.append(parts.name);
}

Status JoinListings(ListingInput& first, ListingInput& second, ListingOutput& output,
                    bool by_second_line) {
  EntrySource a;
  a.input = &first;
  EntrySource b;
  b.input = &second;
  std::string_view entry_a;
  std::string_view entry_b;
  JoinKey key_a;
  JoinKey key_b;
  bool have_a = NextEntry(a, entry_a);
  bool have_b = NextEntry(b, entry_b);
  if (have_a) key_a = MakeJoinKey(entry_a, by_second_line);
  if (have_b) key_b = MakeJoinKey(entry_b, by_second_line);
  while (have_a && have_b) {
    int order = CompareKeys(key_a, key_b);
    if (order <= 0) {
      Write(output, entry_a);
      if (order == 0) Write(output, entry_b);
      have_a = NextEntry(a, entry_a);
      if (have_a) key_a = MakeJoinKey(entry_a, by_second_line);
    } else {
      Write(output, entry_b);
    }
    if (order >= 0) {
      have_b = NextEntry(b, entry_b);
      if (have_b) key_b = MakeJoinKey(entry_b, by_second_line);
    }
  }
  CopyRest(a, have_a, entry_a, output);
  CopyRest(b, have_b, entry_b, output);
  std::string unread;
  for (const ListingInput* input : {&first, &second}) {
    if (input->failed) unread += ReadFailure(*input).message();
  }
  return unread.empty() ? Status() : Status::Failure(unread);
}

}  // namespace vorn

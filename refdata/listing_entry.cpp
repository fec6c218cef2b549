#include "refdata/listing_entry.h"

#include <algorithm>
#include <cstring>

#include "refdata/listing_fields.h"

namespace vorn {
namespace {

constexpr char kLineFeed = '\n';

// The next byte, not taken; -1 at the end of the bytes.
int Peek(ListingBytes& bytes) {
  if (bytes.at == bytes.end && !bytes.Refill()) return -1;
  return static_cast<unsigned char>(bytes.data[bytes.at]);
}

// The first `mark` in the window from `at` on, or null.
const char* Find(const ListingBytes& bytes, std::size_t count, char mark) {
  if (count == 0) return nullptr;
  return static_cast<const char*>(std::memchr(bytes.data + bytes.at, mark, count));
}

// Takes the bytes up to and including the next `mark`. False when the bytes
// end first (they are all taken then).
bool SkipPast(ListingBytes& bytes, char mark) {
  for (;;) {
    if (const char* found = Find(bytes, bytes.end - bytes.at, mark)) {
      bytes.at = static_cast<std::size_t>(found - bytes.data) + 1;
      return true;
    }
    bytes.at = bytes.end;
    if (!bytes.Refill()) return false;
  }
}

// Takes the bytes up to and including the next `mark`, keeping the first
// `kept_limit` of those before it in `kept`. False when the bytes end first.
bool TakeKeepingStart(ListingBytes& bytes, char mark, std::size_t kept_limit, std::string& kept) {
  kept.clear();
  for (;;) {
    const std::size_t left = bytes.end - bytes.at;
    const char* found = Find(bytes, left, mark);
    const std::size_t run =
        found != nullptr ? static_cast<std::size_t>(found - bytes.data) - bytes.at : left;
    if (kept.size() < kept_limit) {
      kept.append(bytes.data + bytes.at, std::min(run, kept_limit - kept.size()));
    }
    if (found != nullptr) {
      bytes.at += run + 1;
      return true;
    }
    bytes.at = bytes.end;
    if (!bytes.Refill()) return false;
  }
}

enum class FieldEnd { kClosed, kBytesEnded, kTooLong };

// Takes a field: the bytes up to `mark` (not kept) and the mark itself.
FieldEnd TakeField(ListingBytes& bytes, char mark, std::string& field) {
  field.clear();
  for (;;) {
    if (bytes.at == bytes.end && !bytes.Refill()) return FieldEnd::kBytesEnded;
    // One byte more than the field can take: it is either the mark or the
    // byte that makes the field too long.
    const std::size_t room = kListingFieldLimit - field.size();
    const std::size_t span = std::min(bytes.end - bytes.at, room + 1);
    const char* found = Find(bytes, span, mark);
    const std::size_t taken =
        found != nullptr ? static_cast<std::size_t>(found - bytes.data) - bytes.at : span;
    if (taken > room) return FieldEnd::kTooLong;
    field.append(bytes.data + bytes.at, taken);
    if (found != nullptr) {
      bytes.at += taken + 1;
      return FieldEnd::kClosed;
    }
    bytes.at += taken;
  }
}

// Empties `entry` for the next one; its strings keep their room.
void Clear(ListingEntry& entry) {
  entry.file_name.clear();
  entry.type_field.clear();
  entry.title_position = 0;
  entry.title.clear();
  entry.two_lines = false;
  entry.has_third_field = false;
  entry.third_field.clear();
  entry.cut = false;
}

// How the reading of an entry goes on after a step.
enum class Step { kOn, kCut, kTooLong };

Step Skip(ListingBytes& bytes, char mark) { return SkipPast(bytes, mark) ? Step::kOn : Step::kCut; }

Step Field(ListingBytes& bytes, char mark, std::string& text) {
  switch (TakeField(bytes, mark, text)) {
    case FieldEnd::kClosed: return Step::kOn;
    case FieldEnd::kBytesEnded: return Step::kCut;
    case FieldEnd::kTooLong: return Step::kTooLong;
  }
  return Step::kTooLong;
}

// Reads the lines of the entry that begins at the next byte (there is one).
// kOn when each of them was read up to and including its line feed.
Step ReadLines(ListingBytes& bytes, const ListingEntryFields& wanted, ListingEntry& entry) {
  if (wanted.file_name) {
    if (!TakeKeepingStart(bytes, kFileNameEnd, wanted.file_name_kept, entry.file_name)) {
      return Step::kCut;
    }
  } else {
    ++bytes.at;  // the first byte is the file-name column's, whatever it is
  }
  Step step = Skip(bytes, kGroupOpen);
  if (step == Step::kOn) step = Field(bytes, kTypeCodeEnd, entry.type_field);
  if (step == Step::kOn) step = Skip(bytes, kGroupOpen);
  if (step != Step::kOn) return step;
  entry.title_position = bytes.Position();
  step = Field(bytes, kGroupClose, entry.title);
  if (step == Step::kOn) step = Skip(bytes, kLineFeed);
  if (step != Step::kOn || Peek(bytes) != kGroupOpen) return step;

  entry.two_lines = true;
  ++bytes.at;
  if (wanted.third_field) {
    step = Skip(bytes, kGroupOpen);
    if (step == Step::kOn) step = Skip(bytes, kGroupOpen);
    if (step == Step::kOn) step = Field(bytes, kGroupClose, entry.third_field);
    if (step != Step::kOn) return step;
    entry.has_third_field = true;
  }
  return Skip(bytes, kLineFeed);
}

}  // namespace

namespace {

// Entries are counted for the progress line in batches of this many.
constexpr uint64_t kCountedEntries = 4096;

void CountUncounted(ListingEntryReader& reader) {
  if (reader.uncounted == 0) return;
  reader.wanted.progress->Add(reader.uncounted, reader.uncounted_end - reader.uncounted_start);
  reader.uncounted = 0;
}

// The entry just read, counted with the others of its batch.
void CountEntry(ListingEntryReader& reader, const ListingEntry& entry) {
  if (reader.wanted.progress == nullptr) return;
  if (reader.uncounted == 0) reader.uncounted_start = entry.start;
  ++reader.uncounted;
  reader.uncounted_end = entry.end;
  if (reader.uncounted == kCountedEntries || reader.ended) CountUncounted(reader);
}

}  // namespace

ListingEntryReader::~ListingEntryReader() {
  if (wanted.progress != nullptr) CountUncounted(*this);
}

EntryRead ReadListingEntry(ListingEntryReader& reader, ListingEntry& entry) {
  ListingBytes& bytes = reader.bytes;
  if (reader.ended) return EntryRead::kNoMore;
  if (Peek(bytes) < 0) {
    reader.ended = true;
    return EntryRead::kNoMore;
  }
  Clear(entry);
  entry.start = bytes.Position();
  switch (ReadLines(bytes, reader.wanted, entry)) {
    case Step::kOn: break;
    case Step::kCut:
      entry.cut = true;
      entry.end = bytes.Position();
      reader.ended = true;
      CountEntry(reader, entry);
      return EntryRead::kEntry;
    case Step::kTooLong: reader.ended = true; return EntryRead::kFieldTooLong;
  }
  entry.end = bytes.Position();
  const int next = Peek(bytes);
  if (next < 0 || next == kEntriesEnd) reader.ended = true;
  CountEntry(reader, entry);
  return EntryRead::kEntry;
}

}  // namespace vorn

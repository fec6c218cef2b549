#include "keep/convert_listing.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keep/block_writer.h"
#include "keep/type_code_number.h"
#include "platform/positioned_read.h"
#include "refdata/checksum_order.h"
#include "refdata/database_record.h"
#include "refdata/listing_entry.h"
#include "refdata/listing_fields.h"
#include "refdata/named_message.h"
#include "refdata/text_clean.h"

namespace vorn {
namespace {

constexpr std::string_view kInvalidInput = "Invalid input file\n";
constexpr std::string_view kNotTwoLine =
    "You must use a 2-line cart listing for database conversion\n";
constexpr std::string_view kNoChecksums =
    "You must use an input file that has checksum values in it\n";

// Records are written in pieces of this many.
constexpr size_t kRecordsPerPiece = size_t{1} << 16;
// The title of the record this far ahead is asked for while one is copied:
// the titles lie all over the listing.
constexpr size_t kPrefetchDistance = 16;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The checksum of the ten characters after "Checksum=": a hexadecimal number
// with an optional leading "0x", read up to the first other character. A
// value beyond 32 bits gives 0xFFFFFFFF, which is no valid checksum.
uint32_t ParseChecksum(std::string_view text) {
  text = text.substr(0, 10);
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  uint64_t value = 0;
  for (char c : text) {
    int digit = HexDigit(c);
    if (digit < 0) break;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// The buffers of the writing, all had before the first byte is written, so
// that a shortage of memory cannot leave a database half-written.
struct RecordWriting {
  RecordWriting(std::FILE* database, size_t records) : out(database) {
    piece.reserve(std::min(kRecordsPerPiece, records) * kDatabaseRecordSize);
  }

  BlockWriter out;
  std::vector<unsigned char> piece;  // the records of one piece
};

// The 30 title bytes at `position`: from the view when there is one, else by
// one positioned read. A title at the very end of a hand-made file may have
// fewer than 30 bytes behind it; the record is padded with spaces as titles
// are. `listing_read` bytes of the listing were read before: a title within
// them that cannot be read again is a failed read (false).
bool FetchTitle(std::FILE* listing, const std::string_view* whole, uint64_t listing_read,
                uint32_t position, char* title) {
  std::memset(title, ' ', kDatabaseTitleSize);
  if (whole != nullptr) {
    if (position < whole->size()) {
      std::string_view bytes = whole->substr(position, kDatabaseTitleSize);
      std::memcpy(title, bytes.data(), bytes.size());
    }
    return true;
  }
  const uint64_t there = listing_read > position ? listing_read - position : 0;
  const size_t got = ReadAt(listing, position, title, kDatabaseTitleSize);
  return got >= std::min<uint64_t>(there, kDatabaseTitleSize);
}

// Writes one record per pending entry, in their order, with the 30 bytes at
// each title position as the title. False when the listing cannot be read.
bool WriteRecords(std::FILE* listing, const std::string_view* whole, uint64_t listing_read,
                  const std::vector<PendingRecord>& records, RecordWriting& writing) {
  std::vector<unsigned char>& piece = writing.piece;
  for (size_t first = 0; first < records.size(); first += kRecordsPerPiece) {
    size_t count = std::min(kRecordsPerPiece, records.size() - first);
    piece.assign(count * kDatabaseRecordSize, 0);
    for (size_t slot = 0; slot < count; ++slot) {
      const size_t ahead = first + slot + kPrefetchDistance;
      if (whole != nullptr && ahead < records.size() &&
          records[ahead].title_position < whole->size()) {
        __builtin_prefetch(whole->data() + records[ahead].title_position);
      }
      const PendingRecord& pending = records[first + slot];
      DatabaseRecord record;
      record.checksum = pending.checksum;
      record.console_type = pending.console_type;
      if (!FetchTitle(listing, whole, listing_read, pending.title_position, record.title.data())) {
        return false;
      }
      EncodeDatabaseRecord(record, piece.data() + slot * kDatabaseRecordSize);
    }
    writing.out.Write(piece.data(), piece.size());
  }
  writing.out.Flush();
  return true;
}

}  // namespace

Status ConvertListing(const KeepInput& listing, std::FILE* database,
                      const std::string_view* whole_listing) {
  // The entries are read from the view when there is one, else from the
  // stream in large blocks.
  ListingEntryReader reader(whole_listing != nullptr ? ListingBytes::OfView(*whole_listing)
                                                     : ListingBytes::OfStream(listing.file),
                            {.third_field = true});
  std::vector<PendingRecord> pending;
  ListingEntry entry;
  bool any_entry = false;
  for (;;) {
    const EntryRead read = ReadListingEntry(reader, entry);
    if (read == EntryRead::kNoMore) break;
    if (read == EntryRead::kFieldTooLong) return Status::Failure(std::string(kInvalidInput));
    // An entry is whole once its third field is closed: a listing whose last
    // line has lost its line end still gives that entry. One cut off before
    // that is dropped.
    if (entry.cut && !entry.has_third_field) break;
    any_entry = true;
    if (!entry.two_lines) return Status::Failure(std::string(kNotTwoLine));

    if (!entry.third_field.starts_with(kChecksumWord)) {
      // The field is printed as text: a zero byte ends it, and its control
      // bytes show as "?".
      std::string shown = MessageText(UpToNul(entry.third_field));
      return Status::Failure(shown + "\n" + std::string(kNoChecksums));
    }
    uint32_t checksum =
        ParseChecksum(std::string_view(entry.third_field).substr(kChecksumWord.size()));
    if (checksum == 0 || checksum == 0xFFFFFFFFu) continue;
    if (entry.title_position > 0xFFFFFFFFu) {
      // Title positions are kept in 32 bits; a wrapped one would give a record
      // the title of another entry.
      return Status::Failure("Input file too large for database conversion\n");
    }
    // The title read with the entry only guards the field limit; the record
    // takes the 30 bytes of the title column, which may hold a "]" of the
    // title itself.
    uint8_t console_type =
        ConsoleNumberOfTypeCode(std::string_view(entry.type_field).substr(0, kTypeCodeWidth));
    try {
      pending.push_back(
          PendingRecord{checksum, static_cast<uint32_t>(entry.title_position), console_type});
    } catch (const std::bad_alloc&) {
      return Status::Failure(pending.empty() ? "Out of memory\n" : "Out of Memory\n");
    }
  }
  if (reader.bytes.failed) return ReadFailure(listing);
  // A file without a single entry is no listing (a database, a comparison
  // file, a name given in the wrong place): an empty database would pass
  // for its conversion.
  if (!any_entry) return NamedFailure("No listing entries in %s\n", listing.name);

  // Ascending checksums; of equal ones the entry read first (the lowest title
  // position) comes first and is the one kept: the order and the choice that
  // inserting each entry into a sorted list, dropping repeats, would give.
  // Without room for the radix sort's second list, a stable sort in place.
  try {
    StableSortByChecksum(pending);
  } catch (const std::bad_alloc&) {
    std::stable_sort(
        pending.begin(), pending.end(),
        [](const PendingRecord& a, const PendingRecord& b) { return a.checksum < b.checksum; });
  }
  pending.erase(std::unique(pending.begin(), pending.end(),
                            [](const PendingRecord& a, const PendingRecord& b) {
                              return a.checksum == b.checksum;
                            }),
                pending.end());

  std::optional<RecordWriting> writing;
  try {
    writing.emplace(database, pending.size());
  } catch (const std::bad_alloc&) {
    return Status::Failure(pending.empty() ? "Out of memory\n" : "Out of Memory\n");
  }
  if (!WriteRecords(listing.file, whole_listing, reader.bytes.Position(), pending, *writing)) {
    return ReadFailure(listing);
  }
  return Status();
}

}  // namespace vorn

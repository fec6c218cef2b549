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
#include "refdata/listing_parts.h"
#include "refdata/named_message.h"
#include "refdata/ordered_blocks.h"
#include "refdata/text_clean.h"
#include "refdata/thread_jobs.h"

namespace vorn {
namespace {

constexpr std::string_view kInvalidInput = "Invalid input file\n";
constexpr std::string_view kNotTwoLine =
    "You must use a 2-line cart listing for database conversion\n";
constexpr std::string_view kNoChecksums =
    "You must use an input file that has checksum values in it\n";

// Records are encoded in pieces of this many, several at the same time.
constexpr size_t kRecordsPerPiece = size_t{1} << 13;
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

// The records of one part of the listing, and why its reading stopped short.
struct PendingPart {
  std::vector<PendingRecord> records;
  std::string failure;  // the message that ends the conversion, if any
  bool out_of_memory = false;
  bool any_entry = false;  // a whole entry was read
};

// Takes one read of the listing into `part`; false when the entries end there.
bool TakeEntry(PendingPart& part, EntryRead read, const ListingEntry& entry) {
  if (read == EntryRead::kFieldTooLong) part.failure = kInvalidInput;
  if (read != EntryRead::kEntry) return false;
  // An entry is whole once its third field is closed: a listing whose last
  // line has lost its line end still gives that entry. One cut off before
  // that is dropped.
  if (entry.cut && !entry.has_third_field) return false;
  part.any_entry = true;
  if (!entry.two_lines) {
    part.failure = kNotTwoLine;
    return false;
  }
  if (!entry.third_field.starts_with(kChecksumWord)) {
    // The field is printed as text: a zero byte ends it, and its control
    // bytes show as "?".
    part.failure = MessageText(UpToNul(entry.third_field)) + "\n" + std::string(kNoChecksums);
    return false;
  }
  uint32_t checksum =
      ParseChecksum(std::string_view(entry.third_field).substr(kChecksumWord.size()));
  if (checksum == 0 || checksum == 0xFFFFFFFFu) return true;
  if (entry.title_position > 0xFFFFFFFFu) {
    // Title positions are kept in 32 bits; a wrapped one would give a record
    // the title of another entry.
    part.failure = "Input file too large for database conversion\n";
    return false;
  }
  // The title read with the entry only guards the field limit; the record
  // takes the 30 bytes of the title column, which may hold a "]" of the
  // title itself.
  uint8_t console_type =
      ConsoleNumberOfTypeCode(std::string_view(entry.type_field).substr(0, kTypeCodeWidth));
  try {
    part.records.push_back(
        PendingRecord{checksum, static_cast<uint32_t>(entry.title_position), console_type});
  } catch (const std::bad_alloc&) {
    part.out_of_memory = true;
    return false;
  }
  return true;
}

// The pending records of the listing: read from the view in as many parts as
// `threads` (refdata/listing_parts.h), else from the stream in one. Fails as
// ConvertListing, with the failure that comes first in the listing. `read`
// is set to the bytes of the listing read.
Result<std::vector<std::vector<PendingRecord>>> ReadPendingRecords(const KeepInput& listing,
                                                                   const std::string_view* whole,
                                                                   int threads, uint64_t& read) {
  const ListingEntryFields wanted = {.third_field = true, .progress = listing.progress};
  std::vector<PendingPart> parts;
  read = 0;
  try {
    if (whole != nullptr && threads > 1) {
      parts = ReadListingParts<PendingPart>(
          *whole, ListingPartStarts(*whole, threads), wanted,
          [](uint64_t, uint64_t) { return PendingPart(); }, TakeEntry);
      read = whole->size();
    } else {
      // The entries are read from the view when there is one, else from the
      // stream in large blocks.
      ListingEntryReader reader(
          whole != nullptr ? ListingBytes::OfView(*whole) : ListingBytes::OfStream(listing.file),
          wanted);
      parts.emplace_back();
      ListingEntry entry;
      while (TakeEntry(parts[0], ReadListingEntry(reader, entry), entry)) {
      }
      if (parts[0].failure.empty() && !parts[0].out_of_memory && reader.bytes.failed) {
        return ReadFailure(listing);
      }
      read = reader.bytes.Position();
    }
  } catch (const std::bad_alloc&) {
    return Status::Failure("Out of memory\n");
  }
  std::vector<std::vector<PendingRecord>> records;
  size_t count = 0;
  bool any_entry = false;
  for (PendingPart& part : parts) {
    any_entry = any_entry || part.any_entry;
    if (!part.failure.empty()) return Status::Failure(std::move(part.failure));
    if (part.out_of_memory) {
      return Status::Failure(count + part.records.size() == 0 ? "Out of memory\n"
                                                              : "Out of Memory\n");
    }
    count += part.records.size();
    records.push_back(std::move(part.records));
  }
  // A file without a single entry is no listing (a database, a comparison
  // file, a name given in the wrong place): an empty database would pass
  // for its conversion.
  if (!any_entry) return NamedFailure("No listing entries in %s\n", listing.name);
  return records;
}

// Ascending checksums; of equal ones the entry read first (the lowest title
// position) comes first and is the one kept: the order and the choice that
// inserting each entry into a sorted list, dropping repeats, would give.
// Without room for the sort on threads, a stable sort in place.
std::vector<std::vector<PendingRecord>> SortedDistinct(
    std::vector<std::vector<PendingRecord>>& parts, int threads) {
  std::vector<std::vector<PendingRecord>> shares;
  try {
    shares = StableSortByChecksum(parts, threads);
  } catch (const std::bad_alloc&) {
    shares.assign(1, {});
    for (std::vector<PendingRecord>& part : parts) {
      shares[0].insert(shares[0].end(), part.begin(), part.end());
      part = {};
    }
    std::stable_sort(
        shares[0].begin(), shares[0].end(),
        [](const PendingRecord& a, const PendingRecord& b) { return a.checksum < b.checksum; });
  }
  // Records of one checksum lie in one share.
  RunJobs(static_cast<int>(shares.size()), [&shares](int index) {
    std::vector<PendingRecord>& share = shares[static_cast<size_t>(index)];
    share.erase(std::unique(share.begin(), share.end(),
                            [](const PendingRecord& a, const PendingRecord& b) {
                              return a.checksum == b.checksum;
                            }),
                share.end());
  });
  return shares;
}

// A piece of the database: records [first, end) of one share, encoded.
struct PiecePlace {
  size_t share = 0;
  size_t first = 0;
  size_t end = 0;
};

struct EncodedPiece {
  std::vector<unsigned char> bytes;
  bool listing_failed = false;  // a title could not be read again
};

// Encodes the records of `place`, each with the 30 bytes at its title
// position as the title.
void EncodePiece(std::FILE* listing, const std::string_view* whole, uint64_t listing_read,
                 const std::vector<PendingRecord>& records, const PiecePlace& place,
                 EncodedPiece& piece) {
  piece.listing_failed = false;
  piece.bytes.resize((place.end - place.first) * kDatabaseRecordSize);
  for (size_t k = place.first; k < place.end; ++k) {
    const size_t ahead = k + kPrefetchDistance;
    if (whole != nullptr && ahead < place.end && records[ahead].title_position < whole->size()) {
      __builtin_prefetch(whole->data() + records[ahead].title_position);
    }
    const PendingRecord& pending = records[k];
    DatabaseRecord record;
    record.checksum = pending.checksum;
    record.console_type = pending.console_type;
    if (!FetchTitle(listing, whole, listing_read, pending.title_position, record.title.data())) {
      piece.listing_failed = true;
      return;
    }
    EncodeDatabaseRecord(record, piece.bytes.data() + (k - place.first) * kDatabaseRecordSize);
  }
}

}  // namespace

Status ConvertListing(const KeepInput& listing, std::FILE* database,
                      const std::string_view* whole_listing, int threads) {
  if (whole_listing == nullptr) {
    threads = 1;  // a stream is read in one pass, and read again by position
  } else if (threads <= 0) {
    threads = JobThreads(whole_listing->size(), kListingBytesPerThread);
  }
  uint64_t listing_read = 0;
  Result<std::vector<std::vector<PendingRecord>>> parts =
      ReadPendingRecords(listing, whole_listing, threads, listing_read);
  if (!parts) return parts.status();
  size_t records = 0;
  for (const std::vector<PendingRecord>& part : *parts) records += part.size();
  std::vector<std::vector<PendingRecord>> shares;
  std::vector<PiecePlace> pieces;
  // Every buffer of the writing is had before its first byte is written (the
  // pieces' too: each piece's room is a copy of the first's), so that a
  // shortage of memory cannot leave a database half-written.
  EncodedPiece empty_piece;
  std::optional<BlockWriter> out;
  try {
    shares = SortedDistinct(*parts, threads);
    for (size_t share = 0; share < shares.size(); ++share) {
      for (size_t first = 0; first < shares[share].size(); first += kRecordsPerPiece) {
        pieces.push_back({share, first, std::min(first + kRecordsPerPiece, shares[share].size())});
      }
    }
    empty_piece.bytes.resize(std::min(kRecordsPerPiece, records) * kDatabaseRecordSize);
    out.emplace(database);
  } catch (const std::bad_alloc&) {
    return Status::Failure(records == 0 ? "Out of memory\n" : "Out of Memory\n");
  }
  bool listing_failed = false;
  MakeAndWriteInOrder(
      pieces.size(), threads, empty_piece,
      [&](size_t index, EncodedPiece& piece) {
        EncodePiece(listing.file, whole_listing, listing_read, shares[pieces[index].share],
                    pieces[index], piece);
      },
      [&](size_t, const EncodedPiece& piece) {
        if (piece.listing_failed) {
          listing_failed = true;
          return false;
        }
        out->Write(piece.bytes.data(), piece.bytes.size());
        return true;
      });
  if (listing_failed) return ReadFailure(listing);
  out->Flush();
  return Status();
}

}  // namespace vorn

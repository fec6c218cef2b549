// A listing held whole in view, read in parts at the same time, one thread
// each, giving exactly the entries of one pass over it (refdata/
// listing_entry.h: an entry is tied to the ones before it by the place of its
// first byte alone).
//
// The parts begin at guessed entry starts: the first at the listing's start,
// each later one at the first line at or after its share of the listing that
// begins with neither "[" (the second line of an entry) nor a carriage return
// (the empty line that ends the entries). A part reads the entries that begin
// before the next part's start; its last one may run past that. Whether a
// guess was right shows once the part before has been read: the entry start
// that the part before reaches at or after the guess must be the guess
// itself. When it is not (a field that runs over a line end, a line that is
// no entry's first line), that part is read again from where the part before
// ended, on the calling thread. A part whose entries end (at the empty line,
// the end of the listing, a cut entry, or where its reader stopped) is the
// last one: the parts after it are dropped, failures and all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <string_view>
#include <vector>

#include "refdata/listing_entry.h"
#include "refdata/thread_jobs.h"

namespace vorn {

// Less of a listing than this per thread costs more to hand to a thread than
// it saves (measured: with 1 MiB, listings of 2 to 32 MiB took a tenth
// longer; with 8 MiB, no shorter).
inline constexpr uint64_t kListingBytesPerThread = uint64_t{4} << 20;

// Where the parts of a reading in `parts` parts begin, as the guesses above:
// ascending, the first 0; a part may be empty (its start repeated) when a
// line is longer than a share. REQUIRES: parts >= 1.
std::vector<uint64_t> ListingPartStarts(std::string_view listing, int parts);

// How the reading of one part ended: its entries ended, or the next entry
// begins at `next_start`, at or after the part's bound.
struct ListingPartEnd {
  bool entries_ended = false;
  uint64_t next_start = 0;
};

// Reads into `part` the entries of `listing` from `start` (an entry start)
// that begin before `bound`, handing `take` every read in turn.
template <typename Part, typename Take>
ListingPartEnd ReadListingPart(std::string_view listing, uint64_t start, uint64_t bound,
                               const ListingEntryFields& wanted, const Take& take, Part& part) {
  ListingEntryReader reader(ListingBytes::OfView(listing.substr(start), start), wanted);
  ListingEntry entry;
  for (;;) {
    if (!reader.ended && reader.bytes.Position() >= bound) {
      return {.entries_ended = false, .next_start = reader.bytes.Position()};
    }
    const EntryRead read = ReadListingEntry(reader, entry);
    if (!take(part, read, entry) || read != EntryRead::kEntry) return {.entries_ended = true};
  }
}

// Reads the entries of `listing` in parts beginning at `starts` (ascending,
// the first 0, none past the listing's end), each on a thread of its own, and
// gives the parts that hold the listing's entries, in order.
//
// `begin(start, bound)` makes the empty record of the part whose entries
// begin at `start` and before `bound` (a Part). `take(part, read, entry)` is
// given each read of the part in turn: kEntry with the entry, or the kNoMore
// or kFieldTooLong that ends the reading; it returns false to end the entries
// there (the part keeps why). An exception of `begin` or `take` in one of the
// parts returned is thrown again; one in a part dropped or read again is not.
template <typename Part, typename Begin, typename Take>
std::vector<Part> ReadListingParts(std::string_view listing, const std::vector<uint64_t>& starts,
                                   const ListingEntryFields& wanted, const Begin& begin,
                                   const Take& take) {
  const std::size_t count = starts.size();
  auto bound_of = [&](std::size_t k) {
    return k + 1 < count ? starts[k + 1] : std::numeric_limits<uint64_t>::max();
  };
  std::vector<Part> parts(count);
  std::vector<ListingPartEnd> ends(count);
  std::vector<std::exception_ptr> failures(count);
  RunJobs(static_cast<int>(count), [&](int index) {
    const std::size_t k = static_cast<std::size_t>(index);
    try {
      parts[k] = begin(starts[k], bound_of(k));
      ends[k] = ReadListingPart(listing, starts[k], bound_of(k), wanted, take, parts[k]);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  });
  uint64_t next = 0;  // where the part's first entry truly begins
  for (std::size_t k = 0; k < count; ++k) {
    if (starts[k] != next) {
      // The guess was wrong: the part is read again from the true start.
      failures[k] = nullptr;
      parts[k] = begin(next, bound_of(k));
      ends[k] = ReadListingPart(listing, next, bound_of(k), wanted, take, parts[k]);
    }
    if (failures[k]) std::rethrow_exception(failures[k]);
    if (ends[k].entries_ended) {
      parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(k) + 1, parts.end());
      break;
    }
    next = ends[k].next_start;
  }
  return parts;
}

}  // namespace vorn

#include "sift/listing_sort.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "sift/entry_reader.h"
#include "sift/sort_order.h"

namespace vorn {

namespace {

constexpr std::size_t kReadBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kPrefetchDistance = 16;

// An entry is a duplicate when it shares its stored key with the entry before
// it; the first entry of such a run goes to the duplicates as well.
bool InDuplicateRun(const std::vector<SortEntry>& sorted, std::size_t k) {
  return (k > 0 && SameStoredKey(sorted[k - 1], sorted[k])) ||
         (k + 1 < sorted.size() && SameStoredKey(sorted[k], sorted[k + 1]));
}

// Copies one entry by positioned reads of exactly its bytes, in pieces of at
// most the scratch buffer.
bool CopyEntryFromStream(ListingInput& input, const SortEntry& entry, bool duplicate,
                         ListingOutput& output, ListingOutput* duplicates,
                         std::vector<char>& scratch) {
  std::uint64_t done = 0;
  while (done < entry.length) {
    std::size_t part = std::min<std::uint64_t>(scratch.size(), entry.length - done);
    if (!ReadAt(input, entry.offset + done, scratch.data(), part)) return false;
    std::string_view text(scratch.data(), part);
    Write(output, text);
    if (duplicate) Write(*duplicates, text);
    done += part;
  }
  return true;
}

}  // namespace

std::vector<SortEntry> ReadSortEntries(ListingInput& input, bool by_second_line,
                                       SortResult& result) {
  std::vector<SortEntry> entries;
  result = SortResult::kDone;
  try {
    EntryReader reader;
    reader.by_second_line = by_second_line;
    reader.entries = &entries;
    if (input.file == nullptr) {
      // Room for the entries at once, as many as a listing of one-line
      // entries (81 bytes each) of this size holds: growing the list step by
      // step would copy it again and again. Room that no entry takes is never
      // touched.
      try {
        entries.reserve(input.memory.size() / 81 + 16);
      } catch (const std::bad_alloc&) {
        // Then the list grows as it must.
      }
      // In memory already: the entries are found in place, in one block.
      FeedEntryReader(reader, input.memory);
    } else {
      std::vector<char> block(kReadBlockBytes);
      bool wanted = true;
      while (wanted) {
        std::size_t got = ReadBlock(input, block.data(), block.size());
        if (got == 0) break;
        wanted = FeedEntryReader(reader, std::string_view(block.data(), got));
      }
    }
    if (input.failed) {
      result = SortResult::kReadFailed;
    } else if (reader.invalid) {
      result = SortResult::kInvalidInput;
    } else {
      FinishEntryReader(reader);
    }
  } catch (const std::bad_alloc&) {
    result = entries.empty() ? SortResult::kOutOfMemoryFirst : SortResult::kOutOfMemoryLater;
  }
  if (result != SortResult::kDone) entries = {};
  return entries;
}

bool WriteSortedEntries(ListingInput& input, const std::vector<SortEntry>& sorted,
                        ListingOutput& output, ListingOutput* duplicates,
                        const CopyLimits& limits) {
  if (input.file == nullptr) {
    const std::string_view listing = input.memory;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
      // The entries lie all over the listing: ask for the bytes of one a
      // little way ahead while this one is copied.
      if (k + kPrefetchDistance < sorted.size()) {
        const SortEntry& ahead = sorted[k + kPrefetchDistance];
        if (ahead.offset < listing.size()) {
          const std::uint64_t span =
              std::min<std::uint64_t>(ahead.length, listing.size() - ahead.offset);
          for (std::uint64_t at = 0; at < span && at < 256; at += 64) {
            __builtin_prefetch(listing.data() + ahead.offset + at);
          }
        }
      }
      const SortEntry& entry = sorted[k];
      if (entry.offset > listing.size() || listing.size() - entry.offset < entry.length) {
        input.failed = true;  // the listing is no longer what was read
        return false;
      }
      std::string_view text = listing.substr(entry.offset, entry.length);
      Write(output, text);
      if (duplicates != nullptr && InDuplicateRun(sorted, k)) Write(*duplicates, text);
    }
    return true;
  }
  std::vector<char> scratch(std::max<std::size_t>(limits.piece_bytes, 1));
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    bool duplicate = duplicates != nullptr && InDuplicateRun(sorted, k);
    if (!CopyEntryFromStream(input, sorted[k], duplicate, output, duplicates, scratch)) {
      return false;
    }
  }
  return true;
}

SortResult SortListing(ListingInput& input, ListingOutput& output, ListingOutput* duplicates,
                       bool by_second_line, const CopyLimits& limits) {
  if (!CanReadAgain(input)) return SortResult::kCannotReadAgain;
  SortResult result;
  std::vector<SortEntry> entries = ReadSortEntries(input, by_second_line, result);
  if (result != SortResult::kDone) return result;
  OrderEntries(entries);
  if (!WriteSortedEntries(input, entries, output, duplicates, limits)) {
    return SortResult::kReadFailed;
  }
  return SortResult::kDone;
}

}  // namespace vorn

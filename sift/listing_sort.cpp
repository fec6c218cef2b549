#include "sift/listing_sort.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "refdata/listing_entry.h"
#include "refdata/named_message.h"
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

Result<std::vector<SortEntry>> ReadSortEntries(ListingInput& input, bool by_second_line) {
  std::vector<SortEntry> entries;
  try {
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
    }
    // In memory already, the entries are found in place; a stream is read in
    // large blocks.
    ListingEntryReader reader(
        input.file == nullptr ? ListingBytes::OfView(input.memory)
                              : ListingBytes::OfStream(input.file, kReadBlockBytes),
        {.file_name = true, .file_name_kept = kStoredKeyLength, .third_field = by_second_line});
    ListingEntry entry;
    std::string key;
    EntryRead read;
    // An entry cut off inside a line is dropped.
    while ((read = ReadListingEntry(reader, entry)) == EntryRead::kEntry && !entry.cut) {
      const std::string& name = by_second_line && entry.two_lines ? entry.third_field : entry.title;
      BuildEntrySortKey(key, entry.file_name, entry.type_field, name);
      SortEntry sorted;
      SetSortKey(sorted, key);
      sorted.sequence = entries.size();
      sorted.offset = entry.start;
      sorted.length = entry.end - entry.start;
      entries.push_back(sorted);
    }
    if (reader.bytes.failed) input.failed = true;
    if (input.failed) return ReadFailure(input);
    if (read == EntryRead::kFieldTooLong) return Status::Failure("Invalid input file\n");
  } catch (const std::bad_alloc&) {
    return Status::Failure(entries.empty() ? "Out of memory\n" : "Out of Memory\n");
  }
  return entries;
}

Status WriteSortedEntries(ListingInput& input, const std::vector<SortEntry>& sorted,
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
        return ReadFailure(input);
      }
      std::string_view text = listing.substr(entry.offset, entry.length);
      Write(output, text);
      if (duplicates != nullptr && InDuplicateRun(sorted, k)) Write(*duplicates, text);
    }
    return Status();
  }
  std::vector<char> scratch(std::max<std::size_t>(limits.piece_bytes, 1));
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    bool duplicate = duplicates != nullptr && InDuplicateRun(sorted, k);
    if (!CopyEntryFromStream(input, sorted[k], duplicate, output, duplicates, scratch)) {
      return ReadFailure(input);
    }
  }
  return Status();
}

Status SortListing(ListingInput& input, ListingOutput& output, ListingOutput* duplicates,
                   bool by_second_line, const CopyLimits& limits) {
  if (!CanReadAgain(input)) {
    return NamedFailure("Could not read file %s again: it must be a regular file\n", input.name);
  }
  Result<std::vector<SortEntry>> entries = ReadSortEntries(input, by_second_line);
  if (!entries) return entries.status();
  OrderEntries(*entries);
  return WriteSortedEntries(input, *entries, output, duplicates, limits);
}

}  // namespace vorn

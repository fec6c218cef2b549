#include "sift/sort_entry_parts.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "refdata/listing_entry.h"
#include "refdata/listing_parts.h"
#include "refdata/thread_jobs.h"

namespace vorn {

namespace {

constexpr std::size_t kReadBlockBytes = std::size_t{1} << 20;

// The entries of one part of the listing, and why its reading stopped short.
struct SortEntryPart {
  enum class Stop { kNone, kInvalid, kOutOfMemory };

  std::vector<SortEntry> entries;  // sequences counting from 0 in the part
  Stop stop = Stop::kNone;
  std::string key;  // room for the key of the entry at hand
};

// Takes one read of the listing into `part`; false when the entries end there.
// An entry cut off inside a line is dropped.
bool TakeSortEntry(SortEntryPart& part, EntryRead read, const ListingEntry& entry,
                   bool by_second_line) {
  if (read == EntryRead::kFieldTooLong) part.stop = SortEntryPart::Stop::kInvalid;
  if (read != EntryRead::kEntry || entry.cut) return false;
  const std::string& name = by_second_line && entry.two_lines ? entry.third_field : entry.title;
  try {
    BuildEntrySortKey(part.key, entry.file_name, entry.type_field, name);
    SortEntry sorted;
    SetSortKey(sorted, part.key);
    sorted.sequence = part.entries.size();
    sorted.offset = entry.start;
    sorted.length = entry.end - entry.start;
    part.entries.push_back(sorted);
  } catch (const std::bad_alloc&) {
    part.stop = SortEntryPart::Stop::kOutOfMemory;
    return false;
  }
  return true;
}

// Room for the entries of `bytes` bytes of listing at once, as many as
// one-line entries (81 bytes each) take: growing the list step by step would
// copy it again and again. Room that no entry takes is never touched.
void ReserveEntries(SortEntryPart& part, uint64_t bytes) {
  try {
    part.entries.reserve(bytes / 81 + 16);
  } catch (const std::bad_alloc&) {
    // Then the list grows as it must.
  }
}

}  // namespace

Result<std::vector<std::vector<SortEntry>>> ReadSortEntryParts(ListingInput& input,
                                                               bool by_second_line, int threads) {
  const ListingEntryFields wanted = {.file_name = true,
                                     .file_name_kept = kStoredKeyLength,
                                     .third_field = by_second_line,
                                     .progress = input.progress};
  auto take = [by_second_line](SortEntryPart& part, EntryRead read, const ListingEntry& entry) {
    return TakeSortEntry(part, read, entry, by_second_line);
  };
  std::vector<SortEntryPart> parts;
  try {
    if (input.file == nullptr && threads > 1) {
      const std::string_view listing = input.memory;
      auto begin = [&listing](uint64_t start, uint64_t bound) {
        SortEntryPart part;
        ReserveEntries(part, std::min<uint64_t>(bound, listing.size()) - std::min(start, bound));
        return part;
      };
      parts = ReadListingParts<SortEntryPart>(listing, ListingPartStarts(listing, threads), wanted,
                                              begin, take);
    } else {
      parts.emplace_back();
      // In memory already, the entries are found in place; a stream is read
      // in large blocks.
      if (input.file == nullptr) ReserveEntries(parts[0], input.memory.size());
      ListingEntryReader reader(input.file == nullptr
                                    ? ListingBytes::OfView(input.memory)
                                    : ListingBytes::OfStream(input.file, kReadBlockBytes),
                                wanted);
      ListingEntry entry;
      for (;;) {
        const EntryRead read = ReadListingEntry(reader, entry);
        if (!take(parts[0], read, entry)) break;
      }
      if (reader.bytes.failed) input.failed = true;
      if (input.failed && parts[0].stop != SortEntryPart::Stop::kOutOfMemory) {
        return ReadFailure(input);
      }
    }
  } catch (const std::bad_alloc&) {
    return Status::Failure("Out of memory\n");
  }
  // The first part that stopped short is the last one: its failure is the
  // first of the listing.
  std::vector<std::vector<SortEntry>> entries(parts.size());
  std::vector<uint64_t> first_sequence(parts.size(), 0);
  uint64_t count = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    switch (parts[p].stop) {
      case SortEntryPart::Stop::kNone: break;
      case SortEntryPart::Stop::kInvalid: return Status::Failure("Invalid input file\n");
      case SortEntryPart::Stop::kOutOfMemory:
        return Status::Failure(count + parts[p].entries.size() == 0 ? "Out of memory\n"
                                                                    : "Out of Memory\n");
    }
    first_sequence[p] = count;
    count += parts[p].entries.size();
  }
  RunJobs(static_cast<int>(parts.size()), [&](int index) {
    const std::size_t p = static_cast<std::size_t>(index);
    entries[p] = std::move(parts[p].entries);
    if (first_sequence[p] == 0) return;
    for (SortEntry& entry : entries[p]) entry.sequence += first_sequence[p];
  });
  return entries;
}

}  // namespace vorn

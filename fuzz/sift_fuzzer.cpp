// vornsift's readers: the sort of a listing (by the first or the second line,
// with a duplicates file) and the join of two sorted listings, on arbitrary
// bytes held in memory.
//
// Input: a flags byte (1: by the second line, 2: a duplicates file, 4: join,
// 8: through SortListing itself rather than its steps; the bits 1 and 2 and
// the high four bits also choose the fields of the entry reader's checks, and
// the high four bits the number of threads, 1 to 16, of the reading in parts
// and of the sort compared with one), for the join a 16-bit split point
// between the two listings, then the bytes.
//
// Properties of the sort: the sorted listing holds exactly the input's
// entries, each once, in the order of insertion into a list kept sorted by
// stored key (an entry goes before the first whose stored key is at least its
// whole key); the duplicates file holds, in that order, exactly the entries
// that share their stored key with a neighbour; an invalid listing writes
// nothing. Of the join: the output is the merge of both inputs' complete
// two-line entries by join key, the first input's entry first on a tie. Of
// the entry reader: a stream read in small blocks gives the entries of the
// same bytes in view.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "refdata/listing_entry.h"
#include "refdata/listing_parts.h"
#include "sift/listing_join.h"
#include "sift/listing_sort.h"
#include "sift/listing_streams.h"
#include "sift/sort_key.h"
#include "sift/sort_order.h"

namespace {

// Whether `existing`'s stored key is at least the whole key of `entry`.
bool StoredKeyAtLeastWholeKey(const vorn::SortEntry& existing, const vorn::SortEntry& entry) {
  uint64_t existing_low = existing.key_low >> 8;
  uint64_t entry_low = entry.key_low >> 8;
  if (existing.key_high != entry.key_high) return existing.key_high > entry.key_high;
  if (existing_low != entry_low) return existing_low > entry_low;
  // Equal stored keys: a cut whole key is longer, hence greater.
  return !vorn::KeyWasCut(entry);
}

// The sorted list built by inserting each entry in turn.
std::vector<vorn::SortEntry> InsertionOrder(const std::vector<vorn::SortEntry>& entries) {
  std::vector<vorn::SortEntry> list;
  for (const vorn::SortEntry& entry : entries) {
    size_t at = 0;
    while (at < list.size() && !StoredKeyAtLeastWholeKey(list[at], entry)) ++at;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), entry);
  }
  return list;
}

bool SameEntry(const vorn::ListingEntry& a, const vorn::ListingEntry& b) {
  return a.start == b.start && a.end == b.end && a.file_name == b.file_name &&
         a.type_field == b.type_field && a.title_position == b.title_position &&
         a.title == b.title && a.two_lines == b.two_lines &&
         a.has_third_field == b.has_third_field && a.third_field == b.third_field && a.cut == b.cut;
}

// The listing read from a stream in blocks of 7 bytes gives the entries of
// the listing read in view: fields split across blocks are read as when whole.
void CheckBlockReading(std::string_view listing, const vorn::ListingEntryFields& fields) {
  std::FILE* file = vorn::fuzz::FileWith(listing);
  vorn::ListingEntryReader in_view(vorn::ListingBytes::OfView(listing), fields);
  vorn::ListingEntryReader in_blocks(vorn::ListingBytes::OfStream(file, 7), fields);
  vorn::ListingEntry a;
  vorn::ListingEntry b;
  for (;;) {
    const vorn::EntryRead read = vorn::ReadListingEntry(in_view, a);
    VORN_FUZZ_CHECK(vorn::ReadListingEntry(in_blocks, b) == read);
    if (read != vorn::EntryRead::kEntry) break;
    VORN_FUZZ_CHECK(SameEntry(a, b));
  }
  VORN_FUZZ_CHECK(!in_blocks.bytes.failed);
  std::fclose(file);
}

// The reads of the listing in parts beginning at `starts` (each entry, then
// the read that ended them) are those of one pass.
void CheckParts(std::string_view listing, const vorn::ListingEntryFields& fields,
                const std::vector<uint64_t>& starts) {
  struct Reads {
    std::vector<vorn::ListingEntry> entries;
    vorn::EntryRead last = vorn::EntryRead::kNoMore;
  };
  auto take = [](Reads& part, vorn::EntryRead read, const vorn::ListingEntry& entry) {
    if (read != vorn::EntryRead::kEntry) {
      part.last = read;
      return false;
    }
    part.entries.push_back(entry);
    return true;
  };
  const std::vector<Reads> parts = vorn::ReadListingParts<Reads>(
      listing, starts, fields, [](uint64_t, uint64_t) { return Reads(); }, take);
  vorn::ListingEntryReader reader(vorn::ListingBytes::OfView(listing), fields);
  vorn::ListingEntry entry;
  vorn::EntryRead read = vorn::EntryRead::kEntry;
  for (const Reads& part : parts) {
    for (const vorn::ListingEntry& in_part : part.entries) {
      VORN_FUZZ_CHECK((read = vorn::ReadListingEntry(reader, entry)) == vorn::EntryRead::kEntry);
      VORN_FUZZ_CHECK(SameEntry(in_part, entry));
    }
  }
  VORN_FUZZ_CHECK(!parts.empty() && vorn::ReadListingEntry(reader, entry) == parts.back().last);
}

void CheckPartsEverywhere(std::string_view listing, const vorn::ListingEntryFields& fields,
                          int threads) {
  CheckParts(listing, fields, vorn::ListingPartStarts(listing, threads));
  // Parts that begin anywhere, mostly inside entries.
  std::vector<uint64_t> starts;
  for (int k = 0; k < threads; ++k) starts.push_back(listing.size() * k / threads);
  CheckParts(listing, fields, starts);
}

// The sort on `threads` threads, in small blocks, writes the bytes of the
// sort on one.
void CheckThreadedSort(std::string_view listing, bool by_second_line, bool with_duplicates,
                       int threads) {
  std::string sorted[2];
  std::string duplicates[2];
  vorn::Status results[2];
  for (int run = 0; run < 2; ++run) {
    vorn::ListingInput input;
    input.memory = listing;
    vorn::ListingOutput output;
    output.memory = &sorted[run];
    vorn::ListingOutput duplicates_output;
    duplicates_output.memory = &duplicates[run];
    vorn::CopyLimits limits;
    if (run == 1) limits = {.block_entries = 2, .copied_entry_limit = 90};
    results[run] = vorn::SortListing(input, output, with_duplicates ? &duplicates_output : nullptr,
                                     by_second_line, limits, run == 0 ? 1 : threads);
  }
  VORN_FUZZ_CHECK(results[0].message() == results[1].message());
  VORN_FUZZ_CHECK(sorted[0] == sorted[1]);
  VORN_FUZZ_CHECK(duplicates[0] == duplicates[1]);
}

void FuzzSort(std::string_view listing, bool by_second_line, bool with_duplicates,
              bool whole_sort) {
  vorn::ListingInput input;
  input.memory = listing;
  std::string sorted;
  std::string duplicates;
  vorn::ListingOutput output;
  output.memory = &sorted;
  vorn::ListingOutput duplicates_output;
  duplicates_output.memory = &duplicates;
  // Small pieces, so that an entry read from a stream is copied in parts.
  vorn::CopyLimits limits;
  limits.piece_bytes = 64;
  vorn::ListingOutput* duplicates_target = with_duplicates ? &duplicates_output : nullptr;
  vorn::Status result;
  std::vector<vorn::SortEntry> entries;
  if (whole_sort) {
    result = vorn::SortListing(input, output, duplicates_target, by_second_line, limits);
  } else {
    // The sort's own steps: the whole sort sets up a copy buffer of its own,
    // whose setting up would cost most of the time of a small input.
    vorn::Result<std::vector<vorn::SortEntry>> read = vorn::ReadSortEntries(input, by_second_line);
    result = read.status();
    if (read) {
      entries = *read;
      std::vector<vorn::SortEntry> order = entries;
      vorn::OrderEntries(order);
      VORN_FUZZ_CHECK(
          vorn::WriteSortedEntries(input, order, output, duplicates_target, limits).ok());
    }
  }
  if (!result.ok()) {
    VORN_FUZZ_CHECK(result.message() == "Invalid input file\n");
    VORN_FUZZ_CHECK(sorted.empty() && duplicates.empty());
    return;
  }
  if (whole_sort) {
    vorn::Result<std::vector<vorn::SortEntry>> read = vorn::ReadSortEntries(input, by_second_line);
    VORN_FUZZ_CHECK(read.ok());
    entries = *read;
  }
  uint64_t previous_end = 0;
  for (const vorn::SortEntry& entry : entries) {
    VORN_FUZZ_CHECK(entry.offset >= previous_end && entry.offset + entry.length <= listing.size());
    previous_end = entry.offset + entry.length;
  }
  if (entries.size() > 400) return;  // the reference order is quadratic
  std::vector<vorn::SortEntry> order = InsertionOrder(entries);
  std::string expected;
  std::string expected_duplicates;
  for (size_t k = 0; k < order.size(); ++k) {
    std::string_view text = listing.substr(order[k].offset, order[k].length);
    expected.append(text);
    bool duplicate = (k > 0 && vorn::SameStoredKey(order[k - 1], order[k])) ||
                     (k + 1 < order.size() && vorn::SameStoredKey(order[k], order[k + 1]));
    if (duplicate) expected_duplicates.append(text);
  }
  VORN_FUZZ_CHECK(sorted == expected);
  if (with_duplicates) VORN_FUZZ_CHECK(duplicates == expected_duplicates);
}

// The complete two-line entries of a listing, each up to and including the
// "\n" of its second line.
std::vector<std::string_view> TwoLineEntries(std::string_view listing) {
  std::vector<std::string_view> entries;
  size_t start = 0;
  for (;;) {
    size_t first = listing.find('\n', start);
    if (first == std::string_view::npos) break;
    size_t second = listing.find('\n', first + 1);
    if (second == std::string_view::npos) break;
    entries.push_back(listing.substr(start, second + 1 - start));
    start = second + 1;
  }
  return entries;
}

void FuzzJoin(std::string_view first, std::string_view second, bool by_second_line) {
  vorn::ListingInput a;
  a.memory = first;
  vorn::ListingInput b;
  b.memory = second;
  std::string joined;
  vorn::ListingOutput output;
  output.memory = &joined;
  VORN_FUZZ_CHECK(vorn::JoinListings(a, b, output, by_second_line).ok());

  std::vector<std::string_view> entries_a = TwoLineEntries(first);
  std::vector<std::string_view> entries_b = TwoLineEntries(second);
  std::string expected;
  size_t i = 0;
  size_t j = 0;
  std::string key_a;
  std::string key_b;
  while (i < entries_a.size() && j < entries_b.size()) {
    vorn::BuildJoinKey(key_a, entries_a[i], by_second_line);
    vorn::BuildJoinKey(key_b, entries_b[j], by_second_line);
    // Keys compare as unsigned bytes, a prefix first.
    int order = key_a.compare(key_b);
    if (order <= 0) expected.append(entries_a[i++]);
    if (order >= 0) expected.append(entries_b[j++]);
  }
  while (i < entries_a.size()) expected.append(entries_a[i++]);
  while (j < entries_b.size()) expected.append(entries_b[j++]);
  VORN_FUZZ_CHECK(joined == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::fuzz::InputReader in{data, size};
  const uint8_t flags = in.Byte();
  const bool by_second_line = (flags & 1) != 0;
  if (flags & 4) {
    uint32_t split = in.Number(2);
    std::string_view rest = in.Rest();
    split = rest.empty() ? 0 : split % (rest.size() + 1);
    FuzzJoin(rest.substr(0, split), rest.substr(split), by_second_line);
  } else {
    const std::string_view listing = in.Rest();
    const int threads = 1 + (flags >> 4);
    FuzzSort(listing, by_second_line, (flags & 2) != 0, (flags & 8) != 0);
    CheckThreadedSort(listing, by_second_line, (flags & 2) != 0, threads);
    const vorn::ListingEntryFields fields = {.file_name = (flags & 2) != 0,
                                             .file_name_kept = static_cast<size_t>(flags >> 4),
                                             .third_field = by_second_line};
    CheckBlockReading(listing, fields);
    CheckPartsEverywhere(listing, fields, threads);
  }
  return 0;
}

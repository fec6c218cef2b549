#include "sift/listing_sort.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "sift/entry_reader.h"
#include "sift/sort_order.h"

namespace vorn {

namespace {

constexpr std::size_t kReadBlockBytes = std::size_t{1} << 20;

// Where one entry's text lies in the input and where it goes in the batch.
struct Piece {
  std::uint64_t offset;
  std::uint64_t length;
  std::size_t destination;
};

// An entry is a duplicate when it shares its stored key with the entry before
// it; the first entry of such a run goes to the duplicates as well.
bool InDuplicateRun(const std::vector<SortEntry>& sorted, std::size_t k) {
  return (k > 0 && SameStoredKey(sorted[k - 1], sorted[k])) ||
         (k + 1 < sorted.size() && SameStoredKey(sorted[k], sorted[k + 1]));
}

// Reads the pieces of a batch in input order, one read for every stretch of
// pieces that lie close together, so copying back costs about one read per
// scratch buffer rather than one per entry.
bool FillBatch(ListingInput& input, std::vector<Piece>& pieces, std::vector<char>& batch,
               std::vector<char>& scratch, const CopyLimits& limits) {
  std::sort(pieces.begin(), pieces.end(),
            [](const Piece& a, const Piece& b) { return a.offset < b.offset; });
  std::size_t p = 0;
  while (p < pieces.size()) {
    const Piece& head = pieces[p];
    if (head.length > scratch.size()) {
      if (!ReadAt(input, head.offset, batch.data() + head.destination, head.length)) return false;
      ++p;
      continue;
    }
    std::uint64_t span_start = head.offset;
    std::uint64_t span_end = head.offset + head.length;
    std::size_t q = p + 1;
    while (q < pieces.size()) {
      const Piece& next = pieces[q];
      std::uint64_t gap = next.offset > span_end ? next.offset - span_end : 0;
      std::uint64_t end = std::max(span_end, next.offset + next.length);
      if (gap > limits.gap_bytes || end - span_start > scratch.size()) break;
      span_end = end;
      ++q;
    }
    if (!ReadAt(input, span_start, scratch.data(), span_end - span_start)) return false;
    for (; p < q; ++p) {
      std::memcpy(batch.data() + pieces[p].destination,
                  scratch.data() + (pieces[p].offset - span_start), pieces[p].length);
    }
  }
  return true;
}

// An entry too long for a batch goes through the scratch buffer in parts.
bool CopyLongEntry(ListingInput& input, const SortEntry& entry, bool duplicate,
                   ListingOutput& output, ListingOutput* duplicates, std::vector<char>& scratch) {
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
    std::vector<char> block(kReadBlockBytes);
    bool wanted = true;
    while (wanted) {
      std::size_t got = ReadBlock(input, block.data(), block.size());
      if (got == 0) break;
      wanted = FeedEntryReader(reader, std::string_view(block.data(), got));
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
  std::vector<char> scratch(std::max<std::size_t>(limits.scratch_bytes, 1));
  std::vector<char> batch;
  std::vector<Piece> pieces;
  std::size_t k = 0;
  while (k < sorted.size()) {
    if (sorted[k].length > limits.batch_bytes) {
      bool duplicate = duplicates != nullptr && InDuplicateRun(sorted, k);
      if (!CopyLongEntry(input, sorted[k], duplicate, output, duplicates, scratch)) return false;
      ++k;
      continue;
    }
    const std::size_t first = k;
    std::size_t total = 0;
    pieces.clear();
    while (k < sorted.size() && sorted[k].length <= limits.batch_bytes - total) {
      pieces.push_back({sorted[k].offset, sorted[k].length, total});
      total += sorted[k].length;
      ++k;
    }
    batch.resize(total);
    if (!FillBatch(input, pieces, batch, scratch, limits)) return false;
    Write(output, std::string_view(batch.data(), total));
    if (duplicates != nullptr) {
      std::size_t position = 0;
      for (std::size_t j = first; j < k; ++j) {
        if (InDuplicateRun(sorted, j)) {
          Write(*duplicates, std::string_view(batch.data() + position, sorted[j].length));
        }
        position += sorted[j].length;
      }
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

/*
 * Sorts a listing by reading its entries as positions and keys, ordering them, and copying their
 * text from the input in the new order. SortListing runs the whole chain, keeping the entries in
 * parts and shares for the threads; the other two functions offer reading and writing alone, with
 * one flat vector between them. A failure to read or order returns before the first write, so the
 * output stays empty.
 */
#include "sift/listing_sort.h"

#include <new>
#include <span>
#include <utility>

#include "refdata/listing_parts.h"
#include "refdata/named_message.h"
#include "refdata/thread_jobs.h"
#include "sift/sort_entry_parts.h"
#include "sift/sort_order.h"

namespace vorn {

Result<std::vector<SortEntry>> ReadSortEntries(ListingInput& input, bool by_second_line,
                                               int threads) {
  Result<std::vector<std::vector<SortEntry>>> parts =
      ReadSortEntryParts(input, by_second_line, threads);
  if (!parts) return parts.status();
  // The parts come in input order, so appending keeps it. The first part with entries is moved and
  // later ones are copied, which can run out of memory.
  std::vector<SortEntry> entries;
  try {
    for (std::vector<SortEntry>& part : *parts) {
      if (entries.empty()) {
        entries = std::move(part);
      } else {
        entries.insert(entries.end(), part.begin(), part.end());
      }
    }
  } catch (const std::bad_alloc&) {
    return Status::Failure("Out of Memory\n");
  }
  return entries;
}

Status WriteSortedEntries(ListingInput& input, const std::vector<SortEntry>& sorted,
                          ListingOutput& output, ListingOutput* duplicates,
                          const CopyLimits& limits, int threads) {
  return WriteSortedShares(input, {std::span<const SortEntry>(sorted)}, output, duplicates, limits,
                           threads);
}

Status SortListing(ListingInput& input, ListingOutput& output, ListingOutput* duplicates,
                   bool by_second_line, const CopyLimits& limits, int threads) {
  // This comes before any reading because the write step goes back to each entry by position.
  if (!CanReadAgain(input)) {
    return NamedFailure("Could not read file %s again: it must be a regular file\n", input.name);
  }
  if (threads <= 0) {
    threads = input.file == nullptr ? JobThreads(input.memory.size(), kListingBytesPerThread) : 1;
  }
  Result<std::vector<std::vector<SortEntry>>> parts =
      ReadSortEntryParts(input, by_second_line, threads);
  if (!parts) return parts.status();
  std::vector<std::vector<SortEntry>> shares;
  try {
    shares = OrderEntries(*parts, threads);
  } catch (const std::bad_alloc&) {
    return Status::Failure("Out of Memory\n");
  }
  // These are views into the shares, which must stay alive and unchanged until the write returns.
  const SortedShares sorted(shares.begin(), shares.end());
  return WriteSortedShares(input, sorted, output, duplicates, limits, threads);
}

}  // namespace vorn

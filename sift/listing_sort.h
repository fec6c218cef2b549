// Sorting a listing by console type and game name, and finding duplicates.
// Only positions, lengths and keys are held in memory; the text of every entry
// is read again from the input by position when the sorted listing is written,
// so the input is read twice, once in order and once entry by entry.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/status.h"
#include "sift/listing_streams.h"
#include "sift/sort_key.h"

namespace vorn {

// How the sorted entries are copied back from an input that is a stream: by
// positioned reads of exactly each entry, long entries in pieces of at most
// piece_bytes. (An input in memory, or a file viewed whole, is copied from
// directly.) Tests make the pieces small to exercise every path.
struct CopyLimits {
  std::size_t piece_bytes = std::size_t{1} << 20;
};

// The entries of the listing in `input`, in input order. Fails with "Invalid
// input file" when a field is too long, "Out of memory" or "Out of Memory"
// when there is no room for the first or a further entry, and with the
// input's ReadFailure when it could not be read (`failed` is set then).
Result<std::vector<SortEntry>> ReadSortEntries(ListingInput& input, bool by_second_line);

// Writes the entries in `sorted` (already in their order), each read again
// from `input`, to `output`; entries that share their stored key with a
// neighbour also go to `duplicates`. Fails with the input's ReadFailure when
// the input could not be read again (the entries before stay written).
Status WriteSortedEntries(ListingInput& input, const std::vector<SortEntry>& sorted,
                          ListingOutput& output, ListingOutput* duplicates,
                          const CopyLimits& limits = {});

// Reads, orders and writes: the whole sort. `duplicates` may be null. Fails
// as the two steps do, and with "Could not read file NAME again: it must be a
// regular file" when the input cannot be read by position (a pipe).
Status SortListing(ListingInput& input, ListingOutput& output, ListingOutput* duplicates,
                   bool by_second_line, const CopyLimits& limits = {});

}  // namespace vorn

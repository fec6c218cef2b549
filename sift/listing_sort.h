// Sorting a listing by console type and game name, and finding duplicates.
// Only positions, lengths and keys are held in memory; the text of every entry
// is read again from the input by position when the sorted listing is written,
// so the input is read twice, once in order and once entry by entry. A listing
// in memory (a file viewed whole) is read, ordered and copied out on several
// threads; every byte written, and every failure, is the same on any number.
#pragma once

#include <vector>

#include "platform/status.h"
#include "sift/listing_streams.h"
#include "sift/sort_key.h"
#include "sift/sorted_output.h"

namespace vorn {

// The entries of the listing in `input`, in input order; a listing in memory
// is read in parts on `threads` threads. Fails with "Invalid input file" when
// a field is too long, "Out of memory" or "Out of Memory" when there is no
// room for the first or a further entry, and with the input's ReadFailure
// when it could not be read (`failed` is set then).
Result<std::vector<SortEntry>> ReadSortEntries(ListingInput& input, bool by_second_line,
                                               int threads = 1);

// Writes the entries in `sorted` (already in their order), each read again
// from `input`, to `output`; entries that share their stored key with a
// neighbour also go to `duplicates`. Fails with the input's ReadFailure when
// the input could not be read again (the entries before stay written).
Status WriteSortedEntries(ListingInput& input, const std::vector<SortEntry>& sorted,
                          ListingOutput& output, ListingOutput* duplicates,
                          const CopyLimits& limits = {}, int threads = 1);

// Reads, orders and writes: the whole sort. `duplicates` may be null. A
// listing in memory takes `threads` threads; 0 leaves their number to its
// size: one per processor (at most 16), but one for less than
// kListingBytesPerThread per thread. Fails as the two steps do, and with
// "Could not read file NAME again: it must be a regular file" when the input
// cannot be read by position (a pipe).
Status SortListing(ListingInput& input, ListingOutput& output, ListingOutput* duplicates,
                   bool by_second_line, const CopyLimits& limits = {}, int threads = 0);

}  // namespace vorn

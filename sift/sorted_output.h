// The writing of a sorted listing: every entry copied again from the input,
// in its sorted place, to the output, and the entries that share their stored
// key with a neighbour to the duplicates as well.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/status.h"
#include "sift/listing_streams.h"
#include "sift/sort_key.h"

namespace vorn {

// How the sorted entries are copied back. From an input that is a stream: by
// positioned reads of exactly each entry, long entries in pieces of at most
// piece_bytes. From an input in memory (a file viewed whole): in blocks of
// block_entries entries, copied together on several threads while one thread
// writes the blocks in order; an entry of copied_entry_limit bytes or more is
// written from the input directly. Tests make these small to exercise every
// path.
struct CopyLimits {
  std::size_t piece_bytes = std::size_t{1} << 20;
  std::size_t block_entries = 2048;
  std::size_t copied_entry_limit = std::size_t{64} << 10;
};

// The sorted entries: the entries of the shares, one share after the other.
using SortedShares = std::vector<std::span<const SortEntry>>;

// Writes the entries of `sorted`, each read again from `input`, to `output`;
// entries in a run of equal stored keys also go to `duplicates` (when not
// null). An input in memory is copied on `threads` threads; the bytes written
// are the same on every number. Fails with the input's ReadFailure when the
// input could not be read again (the entries before stay written).
Status WriteSortedShares(ListingInput& input, const SortedShares& sorted, ListingOutput& output,
                         ListingOutput* duplicates, const CopyLimits& limits, int threads);

}  // namespace vorn

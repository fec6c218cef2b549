// Sorting a listing by console type and game name, and finding duplicates.
// Only positions, lengths and keys are held in memory; the text of every entry
// is read again from the input by position when the sorted listing is written.
#pragma once

#include <cstddef>
#include <vector>

#include "sift/listing_streams.h"
#include "sift/sort_key.h"

namespace vorn {

// How the sorted entries are copied back from the input. The defaults suit
// the program; tests make them small to exercise every path.
struct CopyLimits {
  std::size_t batch_bytes = std::size_t{4} << 20;    // text gathered before it is written
  std::size_t scratch_bytes = std::size_t{1} << 20;  // the largest single read
  std::size_t gap_bytes = std::size_t{32} << 10;     // read through gaps this small
};

enum class SortResult {
  kDone,
  kInvalidInput,       // a field was too long: nothing written
  kOutOfMemoryFirst,   // no memory for the first entry
  kOutOfMemoryLater,   // no memory for a further entry
  kCannotReadAgain,    // the input cannot be read by position (a pipe)
  kReadFailed,         // the input could not be read (or changed under us)
};

// The entries of the listing in `input`, in input order; `result` tells why
// reading stopped early.
std::vector<SortEntry> ReadSortEntries(ListingInput& input, bool by_second_line,
                                       SortResult& result);

// Writes the entries in `sorted` (already in their order), each read again
// from `input`, to `output`; entries that share their stored key with a
// neighbour also go to `duplicates`. False when the input could not be read.
bool WriteSortedEntries(ListingInput& input, const std::vector<SortEntry>& sorted,
                        ListingOutput& output, ListingOutput* duplicates,
                        const CopyLimits& limits = {});

// Reads, orders and writes: the whole sort. `duplicates` may be null.
SortResult SortListing(ListingInput& input, ListingOutput& output, ListingOutput* duplicates,
                       bool by_second_line, const CopyLimits& limits = {});

}  // namespace vorn

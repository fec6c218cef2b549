// The reading of a listing's entries for the sort, on one thread or, for a
// listing in memory, in parts on several (refdata/listing_parts.h).
#pragma once

#include <vector>

#include "platform/status.h"
#include "sift/listing_streams.h"
#include "sift/sort_key.h"

namespace vorn {

// The entries of the listing in `input`, read as one part or, from memory, in
// as many parts as `threads`: each part's entries in input order, their
// sequences counting on from the part before, exactly the entries of one
// pass. Fails with "Invalid input file" when a field is too long, "Out of
// memory" or "Out of Memory" when there is no room for the first or a further
// entry, and with the input's ReadFailure when it could not be read (`failed`
// is set then); of several failures, with the first in the listing.
Result<std::vector<std::vector<SortEntry>>> ReadSortEntryParts(ListingInput& input,
                                                               bool by_second_line, int threads);

}  // namespace vorn

// Joining two sorted two-line listings into one sorted listing, keeping every
// entry of both. Entries are compared by a join key: the four characters after
// the entry's first "[" (the type code) followed by its name, the 30
// characters after the next "[" (the title), or with the second-line switch
// the 30 characters after the fifth "[" (the second line's third field). A
// name that is a checksum or 30 spaces gives way to the entry's first 12
// characters, its file-name column.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"
#include "sift/listing_streams.h"

namespace vorn {

// Sets `key` to the join key of `entry` (both of its lines). A group whose
// "[" is missing counts as empty, and a missing name as a blank one.
void BuildJoinKey(std::string& key, std::string_view entry, bool by_second_line);

// Merges the entries of `first` and `second` into `output`. On equal keys the
// first input's entry goes first. When one input runs out, the rest of the
// other is copied; an entry cut off at the end of an input is dropped. An
// input that could not be read ends there, as at its end; the join fails then
// with the ReadFailure of each such input, the first input's first.
Status JoinListings(ListingInput& first, ListingInput& second, ListingOutput& output,
                    bool by_second_line);

}  // namespace vorn

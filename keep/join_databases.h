// The join of two database files into a third.
#pragma once

#include <cstdio>

#include "keep/keep_input.h"

namespace vorn {

// Merges the records of `first` and `second` into `output` (open for binary
// writing), by ascending checksum (unsigned): of a
// checksum present in both inputs the first input's record is written and the
// second's dropped; two records with one checksum inside one input both pass.
// Records are copied as their 35 bytes; a trailing piece shorter than a record
// ends its input and is not written. Streams: one record of each input held.
// Fails with the ReadFailure of an input that could not be read to its end.
Status JoinDatabases(const KeepInput& first, const KeepInput& second, std::FILE* output);

}  // namespace vorn

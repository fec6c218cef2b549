// The join of two database files into a third.
#pragma once

#include <cstdio>

#include "keep/keep_result.h"

namespace vorn {

// Merges the records of `first` and `second` (open for binary reading) into
// `output` (open for binary writing), by ascending checksum (unsigned): of a
// checksum present in both inputs the first input's record is written and the
// second's dropped; two records with one checksum inside one input both pass.
// Records are copied as their 35 bytes; a trailing piece shorter than a record
// ends its input and is not written. Streams: one record of each input held.
KeepResult JoinDatabases(std::FILE* first, std::FILE* second, std::FILE* output);

}  // namespace vorn

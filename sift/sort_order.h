// The order of a sorted listing. It is the order that inserting the entries
// one by one into a list kept sorted by stored key gives, when each new entry
// goes before the first entry whose stored key is greater than or equal to the
// new entry's whole key:
// - entries are ordered by stored key;
// - among equal stored keys, an entry whose whole key was cut goes after the
//   earlier ones (its whole key is greater than their stored key), so cut
//   entries keep their input order;
// - an entry whose whole key was not cut goes before all earlier ones with the
//   same stored key (its whole key equals their stored key), so uncut entries
//   come out last-read first, and all of them before the cut ones.
#pragma once

#include <vector>

#include "sift/sort_key.h"

namespace vorn {

// Puts `entries` (given in input order, `sequence` counting from 0) into that
// order in O(n log n).
void OrderEntries(std::vector<SortEntry>& entries);

}  // namespace vorn

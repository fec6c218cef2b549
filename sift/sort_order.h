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
// With the sequence that settles the rest, this is a total order: however the
// entries are sorted, on one thread or on many, they come out alike.
#pragma once

#include <vector>

#include "sift/sort_key.h"

namespace vorn {

// Whether `a` goes before `b`.
inline bool EntryBefore(const SortEntry& a, const SortEntry& b) {
  // key_low ends in the cut flag, so equal stored keys already put the uncut
  // entries (flag 0) first; the sequence settles the rest.
  if (a.key_high != b.key_high) return a.key_high < b.key_high;
  if (a.key_low != b.key_low) return a.key_low < b.key_low;
  return KeyWasCut(a) ? a.sequence < b.sequence : a.sequence > b.sequence;
}

// Puts `entries` (given in input order, `sequence` counting from 0) into that
// order in O(n log n).
void OrderEntries(std::vector<SortEntry>& entries);

// The entries of `parts` (each part's sequences counting on from the part
// before) in that order, sorted on `threads` threads: each thread sorts the
// entries between two keys drawn from a sample of them, its share. The order
// is the shares' entries one share after the other. The parts are emptied.
// std::bad_alloc when there is no room for the shares.
std::vector<std::vector<SortEntry>> OrderEntries(std::vector<std::vector<SortEntry>>& parts,
                                                 int threads);

}  // namespace vorn

#include "sift/sort_order.h"

#include <algorithm>

namespace vorn {

void OrderEntries(std::vector<SortEntry>& entries) {
  // key_low ends in the cut flag, so equal stored keys already put the uncut
  // entries (flag 0) first; the sequence settles the rest.
  std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
    if (a.key_high != b.key_high) return a.key_high < b.key_high;
    if (a.key_low != b.key_low) return a.key_low < b.key_low;
    return KeyWasCut(a) ? a.sequence < b.sequence : a.sequence > b.sequence;
  });
}

}  // namespace vorn

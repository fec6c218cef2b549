#include "sift/sort_order.h"

#include <algorithm>

#include "refdata/share_sort.h"

namespace vorn {

namespace {

// EntryBefore as an object, so that the sorts and searches inline it.
constexpr auto kBefore = [](const SortEntry& a, const SortEntry& b) { return EntryBefore(a, b); };

}  // namespace

void OrderEntries(std::vector<SortEntry>& entries) {
  std::sort(entries.begin(), entries.end(), kBefore);
}

std::vector<std::vector<SortEntry>> OrderEntries(std::vector<std::vector<SortEntry>>& parts,
                                                 int threads) {
  // The order is total: any sort of a share gives the same.
  return SortInShares(parts, threads, kBefore,
                      [](std::vector<SortEntry>& share) { OrderEntries(share); });
}

}  // namespace vorn

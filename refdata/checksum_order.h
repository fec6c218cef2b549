// Ordering records by their 32-bit `checksum` member.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "refdata/share_sort.h"

namespace vorn {

// Puts `records` into ascending order of checksum, keeping their order among
// equal checksums: four stable counting passes over the checksum's bytes,
// lowest first (a radix sort, so its time grows with the number of records
// alone), skipping a byte that every record has alike. Takes a second vector
// of the same size; std::bad_alloc when that cannot be had, `records` then
// untouched.
template <typename T>
void StableSortByChecksum(std::vector<T>& records) {
  std::vector<T> other(records.size());
  for (int shift = 0; shift < 32; shift += 8) {
    size_t starts[257] = {};
    for (const T& r : records) ++starts[((static_cast<uint32_t>(r.checksum) >> shift) & 0xFF) + 1];
    const uint32_t first = records.empty() ? 0 : static_cast<uint32_t>(records[0].checksum);
    if (starts[((first >> shift) & 0xFF) + 1] == records.size()) {
      continue;  // every record has the same byte here: nothing moves
    }
    for (int b = 0; b < 256; ++b) starts[b + 1] += starts[b];
    for (const T& r : records) {
      other[starts[(static_cast<uint32_t>(r.checksum) >> shift) & 0xFF]++] = r;
    }
    records.swap(other);
  }
}

// The records of `parts` (taken part after part) in the order that
// StableSortByChecksum gives them all, on `threads` threads: as shares of
// ascending checksums, all records of one checksum in one share. The parts
// are emptied. A share without room for the radix sort's second list is
// sorted by a stable sort in place. std::bad_alloc when there is no room for
// the shares: `parts` then untouched.
template <typename T>
std::vector<std::vector<T>> StableSortByChecksum(std::vector<std::vector<T>>& parts, int threads) {
  return SortInShares(
      parts, threads,
      [](const T& a, const T& b) {
        return static_cast<uint32_t>(a.checksum) < static_cast<uint32_t>(b.checksum);
      },
      [](std::vector<T>& share) {
        try {
          StableSortByChecksum(share);
        } catch (const std::bad_alloc&) {
          std::stable_sort(share.begin(), share.end(), [](const T& a, const T& b) {
            return static_cast<uint32_t>(a.checksum) < static_cast<uint32_t>(b.checksum);
          });
        }
      });
}

}  // namespace vorn

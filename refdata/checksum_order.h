// Ordering records by their 32-bit `checksum` member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

}  // namespace vorn

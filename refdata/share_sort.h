// A sort on several threads of records read in parts: the records are dealt
// into shares between keys drawn from a sample of them, and each share is
// sorted on a thread of its own. The shares, one after the other, are the
// sorted records.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "refdata/thread_jobs.h"

namespace vorn {

// Records sampled per share: enough that every share comes close to an even
// one.
inline constexpr std::size_t kSamplesPerShare = 256;

// Deals the records of `parts` into `threads` shares (at most 256) by
// `before`, a strict weak order: every record of a share goes before (or with)
// every record of the shares after it, and records that go together under
// `before` land in one share, in the order of `parts` (part after part, each
// in its order). Then `sort_share(share)` is called on each share, each on a
// thread of its own: a stable sort there makes the shares a stable sort of
// all. The parts are emptied. std::bad_alloc when there is no room.
template <typename T, typename Before, typename SortShare>
std::vector<std::vector<T>> SortInShares(std::vector<std::vector<T>>& parts, int threads,
                                         const Before& before, const SortShare& sort_share) {
  std::size_t total = 0;
  for (const std::vector<T>& part : parts) total += part.size();
  const std::size_t shares = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)),
                                                     1, std::min<std::size_t>(256, total + 1));
  std::vector<std::vector<T>> sorted(shares);
  if (shares == 1) {
    for (std::vector<T>& part : parts) {
      if (sorted[0].empty()) {
        sorted[0] = std::move(part);
      } else {
        sorted[0].insert(sorted[0].end(), part.begin(), part.end());
      }
      part = {};
    }
    sort_share(sorted[0]);
    return sorted;
  }

  // The keys between the shares: records drawn evenly from every part,
  // sorted, and every share's first.
  std::vector<T> sample;
  const std::size_t wanted = kSamplesPerShare * shares;
  for (const std::vector<T>& part : parts) {
    const std::size_t taken = std::min(part.size(), (part.size() * wanted + total - 1) / total);
    for (std::size_t i = 0; i < taken; ++i) sample.push_back(part[i * part.size() / taken]);
  }
  std::sort(sample.begin(), sample.end(), before);
  std::vector<T> splitters;
  for (std::size_t share = 1; share < shares; ++share) {
    splitters.push_back(sample[share * sample.size() / shares]);
  }

  // The share of each record, and the count of every part's records in each.
  const std::size_t part_count = parts.size();
  std::vector<std::vector<uint8_t>> share_of(part_count);
  std::vector<std::vector<std::size_t>> counts(part_count, std::vector<std::size_t>(shares, 0));
  RunJobs(static_cast<int>(part_count), [&](int index) {
    const std::size_t p = static_cast<std::size_t>(index);
    share_of[p].resize(parts[p].size());
    for (std::size_t i = 0; i < parts[p].size(); ++i) {
      const std::size_t share = static_cast<std::size_t>(
          std::upper_bound(splitters.begin(), splitters.end(), parts[p][i], before) -
          splitters.begin());
      share_of[p][i] = static_cast<uint8_t>(share);
      ++counts[p][share];
    }
  });
  // Where each part's records go in each share: the parts in order.
  std::vector<std::vector<std::size_t>> place(part_count, std::vector<std::size_t>(shares, 0));
  std::vector<std::size_t> share_size(shares, 0);
  for (std::size_t p = 0; p < part_count; ++p) {
    for (std::size_t share = 0; share < shares; ++share) {
      place[p][share] = share_size[share];
      share_size[share] += counts[p][share];
    }
  }
  // A share's room is had on the thread that sorts it, which thus is the
  // first to touch that memory; every part's thread puts its records there.
  RunJobs(static_cast<int>(shares), [&](int index) {
    const std::size_t share = static_cast<std::size_t>(index);
    sorted[share].resize(share_size[share]);
  });
  RunJobs(static_cast<int>(part_count), [&](int index) {
    const std::size_t p = static_cast<std::size_t>(index);
    std::vector<std::size_t>& next = place[p];
    for (std::size_t i = 0; i < parts[p].size(); ++i) {
      const uint8_t share = share_of[p][i];
      sorted[share][next[share]++] = parts[p][i];
    }
  });
  for (std::vector<T>& part : parts) part = {};
  RunJobs(static_cast<int>(shares),
          [&](int index) { sort_share(sorted[static_cast<std::size_t>(index)]); });
  return sorted;
}

}  // namespace vorn

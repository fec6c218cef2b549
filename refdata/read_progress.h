// How much of its input a companion program has read, for its progress line
// (refdata/input_progress.h): entries (or records) and their bytes, added by
// whichever thread reads, in batches, so that readers on many threads do not
// share a counter at every entry.
#pragma once

#include <atomic>
#include <cstdint>

namespace vorn {

struct ReadProgress {
  std::atomic<uint64_t> entries{0};
  std::atomic<uint64_t> bytes{0};

  void Add(uint64_t more_entries, uint64_t more_bytes) {
    entries.fetch_add(more_entries, std::memory_order_relaxed);
    bytes.fetch_add(more_bytes, std::memory_order_relaxed);
  }
};

}  // namespace vorn

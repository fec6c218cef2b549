/*
 * Turns a task's size into a thread count, held between 1 and the processors available; zero bytes
 * per thread means no size limit.
 */
#include "refdata/thread_jobs.h"

#include <algorithm>

#include "platform/processor_count.h"

namespace vorn {

int JobThreads(uint64_t size, uint64_t bytes_per_thread) {
  const uint64_t processors =
      static_cast<uint64_t>(std::clamp(ProcessorsAvailable(), 1, kMaximumJobThreads));
  const uint64_t shares = bytes_per_thread == 0 ? processors : size / bytes_per_thread;
  return static_cast<int>(std::clamp<uint64_t>(shares, 1, processors));
}

}  // namespace vorn

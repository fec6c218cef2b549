// Output made in blocks on several threads and written in order on one: the
// companions copy their sorted entries (or records) together on many
// threads while one writes them out.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "refdata/thread_jobs.h"

namespace vorn {

// Makes the blocks 0 to count - 1 with `make(index, block)` on `threads`
// threads and hands each, in order, to `write(index, block)` on the calling
// thread, which makes a block itself when no other thread has taken it yet.
// At most two blocks per thread are made ahead of the one written, each in a
// slot: a copy of `empty`, had before the first block is made and used again
// and again, so that its room stays from one block to the next. `write`
// returns false to stop: no further block is written (nor made, but for
// those under way). An exception of `make` is thrown again when its block's
// turn to be written comes; one of `write` at once. Either way every thread
// has ended first.
template <typename Block, typename Make, typename Write>
void MakeAndWriteInOrder(std::size_t count, int threads, const Block& empty, const Make& make,
                         const Write& write) {
  // Slot k holds the blocks k, k + slot_count, k + 2 * slot_count, ... in
  // turn. Its state is the turn (the block's index over slot_count, kept
  // modulo 2^30) and its step in it: free for the block, or the block made.
  // A thread waits on the one slot it needs, so a block written wakes only
  // the thread that makes the next block of that slot.
  enum : uint32_t { kFree = 0, kMade = 1, kStopped = 2 };
  struct Slot {
    explicit Slot(const Block& first) : block(first) {}
    Block block;
    std::atomic<uint32_t> state{0};  // the first turn, free
    std::exception_ptr failure;      // of the making of the block it holds
  };
  // No more threads than blocks.
  threads = static_cast<int>(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)),
                                                     1, std::max<std::size_t>(count, 1)));
  const std::size_t slot_count = 2 * static_cast<std::size_t>(threads);
  std::vector<std::unique_ptr<Slot>> slots;
  slots.reserve(slot_count);
  for (std::size_t k = 0; k < slot_count; ++k) slots.push_back(std::make_unique<Slot>(empty));
  auto state_of = [slot_count](std::size_t index, uint32_t step) {
    return static_cast<uint32_t>(index / slot_count << 2) | step;
  };
  std::atomic<std::size_t> taken{0};  // blocks taken to be made
  std::atomic<bool> stop{false};

  // Makes block `index` (taken; its slot free for it) into its slot.
  auto make_into_slot = [&](std::size_t index) {
    Slot& slot = *slots[index % slot_count];
    slot.failure = nullptr;
    try {
      make(index, slot.block);
    } catch (...) {
      slot.failure = std::current_exception();
    }
    slot.state.store(state_of(index, kMade));
    slot.state.notify_all();
  };
  auto end_all = [&] {
    stop.store(true);
    for (std::size_t k = 0; k < slot_count; ++k) {
      slots[k]->state.store(kStopped);
      slots[k]->state.notify_all();
    }
  };
  auto write_all = [&] {
    for (std::size_t index = 0; index < count; ++index) {
      Slot& slot = *slots[index % slot_count];
      const uint32_t made = state_of(index, kMade);
      for (;;) {
        const uint32_t state = slot.state.load();
        if (state == made) break;
        // Every block before is written, so `taken` is at least `index`.
        std::size_t next = taken.load();
        if (next == index) {
          if (taken.compare_exchange_strong(next, index + 1)) make_into_slot(index);
          continue;
        }
        slot.state.wait(state);  // another thread is making it
      }
      if (slot.failure) std::rethrow_exception(slot.failure);
      const bool go_on = write(index, static_cast<const Block&>(slot.block));
      if (!go_on) return;
      slot.state.store(state_of(index + slot_count, kFree));
      slot.state.notify_all();
    }
  };
  RunJobs(threads, [&](int job) {
    if (job == 0) {
      try {
        write_all();
      } catch (...) {
        end_all();
        throw;
      }
      end_all();
      return;
    }
    for (;;) {
      if (stop.load()) return;
      const std::size_t index = taken.fetch_add(1);
      if (index >= count) return;
      Slot& slot = *slots[index % slot_count];
      const uint32_t free_for_it = state_of(index, kFree);
      for (;;) {
        const uint32_t state = slot.state.load();
        if (state == free_for_it) break;
        if (stop.load()) return;
        slot.state.wait(state);  // the block it held before is not written yet
      }
      make_into_slot(index);
    }
  });
}

}  // namespace vorn

// Files held in memory: anonymous files that no folder names and no disk
// holds, read and written through a descriptor like any other file (by
// position, or as a stream), and freed when their last descriptor is closed.
// The archive readers put a member there instead of the temp folder, within a
// budget that all the members in flight share.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "platform/owned_file.h"

namespace vorn {

// A new empty memory file, closed on exec; not open when the system refuses
// one (no descriptor left, say).
OwnedDescriptor CreateMemoryFile();

// A second descriptor of the open file `descriptor`, at the same file;
// not open on failure.
OwnedDescriptor DuplicateDescriptor(int descriptor);

// Writes the first `size` bytes of the file open as `descriptor` (read by
// position) to a new file `path` (mode 0600, replacing a file of that name,
// never following a link). False when not every byte reached it (it is then
// removed).
bool SaveFileCopy(int descriptor, uint64_t size, const std::string& path);

// What the members in flight may hold in memory on this machine: 512 MiB, or
// an eighth of the memory when that is less.
uint64_t DefaultMemoryBudget();

// The bytes that memory files may take together. Each is taken before a file
// is filled and given back once it is closed. Bytes taken for a file that
// stays for a while (parked: until its archive is read to the end) do not come
// back soon, and a caller never waits for them.
class MemoryBudget {
 public:
  explicit MemoryBudget(uint64_t limit) : limit_(limit) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  uint64_t limit() const { return limit_; }

  // Takes `bytes`. When they do not fit beside what is taken, waits for files
  // in flight to give theirs back, as long as they could fit at all beside
  // what is parked; false, and nothing taken, when they cannot, or at once
  // when `wait` is false. `parked`: taken as parked from the start.
  bool Take(uint64_t bytes, bool wait, bool parked = false);
  // Gives back `bytes` taken (parked ones when `parked`).
  void Give(uint64_t bytes, bool parked = false);

  // Bytes taken now, and the most taken at any time since the budget began.
  uint64_t taken() const;
  uint64_t most_taken() const;

 private:
  const uint64_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable given_;
  uint64_t taken_ = 0;
  uint64_t parked_ = 0;
  uint64_t most_taken_ = 0;
};

// Bytes of a MemoryBudget held by one file, given back when the holder goes.
class MemoryReservation {
 public:
  MemoryReservation() = default;
  MemoryReservation(MemoryBudget* budget, uint64_t bytes, bool parked)
      : budget_(budget), bytes_(bytes), parked_(parked) {}
  MemoryReservation(const MemoryReservation&) = delete;
  MemoryReservation& operator=(const MemoryReservation&) = delete;
  MemoryReservation(MemoryReservation&& other) noexcept
      : budget_(std::exchange(other.budget_, nullptr)),
        bytes_(std::exchange(other.bytes_, 0)),
        parked_(other.parked_) {}
  MemoryReservation& operator=(MemoryReservation&& other) noexcept {
    if (this != &other) {
      Reset();
      budget_ = std::exchange(other.budget_, nullptr);
      bytes_ = std::exchange(other.bytes_, 0);
      parked_ = other.parked_;
    }
    return *this;
  }
  ~MemoryReservation() { Reset(); }

  explicit operator bool() const { return budget_ != nullptr; }
  uint64_t bytes() const { return bytes_; }

  void Reset() {
    if (budget_ != nullptr) std::exchange(budget_, nullptr)->Give(bytes_, parked_);
    bytes_ = 0;
  }

 private:
  MemoryBudget* budget_ = nullptr;
  uint64_t bytes_ = 0;
  bool parked_ = false;
};

}  // namespace vorn

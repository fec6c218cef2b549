// Files held in memory: anonymous files that no folder names and no disk
// holds, read and written through a descriptor like any other file (by
// position, or as a stream). The archive readers put a member there instead
// of the temp folder. The files come from a pool, which keeps a few of them,
// their pages still in place, for the next members (filling a new memory file
// costs the system more than the reading of it), within a budget of bytes
// that every file alive shares, kept ones included.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/owned_file.h"

namespace vorn {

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

class MemoryFiles;

// One memory file of a pool, sized for its bytes, at position 0 when taken;
// back to its pool when its owner goes.
class MemoryFile {
 public:
  MemoryFile() = default;
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  MemoryFile(MemoryFile&& other) noexcept
      : pool_(std::exchange(other.pool_, nullptr)),
        descriptor_(std::exchange(other.descriptor_, -1)),
        size_(std::exchange(other.size_, 0)),
        parked_(other.parked_) {}
  MemoryFile& operator=(MemoryFile&& other) noexcept {
    if (this != &other) {
      Reset();
      pool_ = std::exchange(other.pool_, nullptr);
      descriptor_ = std::exchange(other.descriptor_, -1);
      size_ = std::exchange(other.size_, 0);
      parked_ = other.parked_;
    }
    return *this;
  }
  ~MemoryFile() { Reset(); }

  explicit operator bool() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }
  uint64_t size() const { return size_; }  // the bytes it is sized for

  // Gives the file back to its pool.
  void Reset();

  // Hands the descriptor on: the caller closes it; the pool counts the
  // file's bytes no more.
  int Release();

 private:
  friend class MemoryFiles;
  MemoryFile(MemoryFiles* pool, int descriptor, uint64_t size, bool parked)
      : pool_(pool), descriptor_(descriptor), size_(size), parked_(parked) {}

  MemoryFiles* pool_ = nullptr;
  int descriptor_ = -1;
  uint64_t size_ = 0;
  bool parked_ = false;
};

class MemoryFiles {
 public:
  // Files of at most `limit` bytes together; at most `kept` of them are kept
  // for reuse when given back.
  explicit MemoryFiles(uint64_t limit, size_t kept = 16) : limit_(limit), most_kept_(kept) {}
  MemoryFiles(const MemoryFiles&) = delete;
  MemoryFiles& operator=(const MemoryFiles&) = delete;
  ~MemoryFiles();

  uint64_t limit() const { return limit_; }

  // A memory file sized for `bytes` (a kept one when there is one). When
  // they do not fit beside the files in use, waits for those to come back,
  // as long as the bytes could fit at all beside the parked ones; not open
  // when they cannot, or at once when `wait` is false, or when the system
  // gives no file. `parked`: the file stays a while (until its archive is
  // read to the end), and no caller waits for its bytes.
  MemoryFile Take(uint64_t bytes, bool wait, bool parked = false);

  // Bytes of the files alive now (kept ones included), and the most at any
  // time since the pool began.
  uint64_t taken() const;
  uint64_t most_taken() const;

 private:
  friend class MemoryFile;
  struct Kept {
    int descriptor;
    uint64_t size;
  };
  void GiveBack(int descriptor, uint64_t size, bool parked, bool keep);

  const uint64_t limit_;
  const size_t most_kept_;
  mutable std::mutex mutex_;
  std::condition_variable given_;
  uint64_t taken_ = 0;
  uint64_t parked_ = 0;
  uint64_t most_taken_ = 0;
  std::vector<Kept> kept_;
};

}  // namespace vorn

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/long_path_posix.h"
#include "platform/memory_file.h"

namespace vorn {

OwnedDescriptor CreateMemoryFile() {
  return OwnedDescriptor(memfd_create("vorn-member", MFD_CLOEXEC));
}

OwnedDescriptor DuplicateDescriptor(int descriptor) {
  return OwnedDescriptor(fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
}

bool SaveFileCopy(int descriptor, uint64_t size, const std::string& path) {
  OwnedDescriptor copy(OpenPath(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW));
  if (!copy) return false;
  fchmod(copy.get(), 0600);
  constexpr size_t kBlock = size_t{1} << 20;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  bool whole = true;
  for (uint64_t offset = 0; whole && offset < size;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kBlock, size - offset));
    const ssize_t got = pread(descriptor, block.get(), want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      whole = false;
      break;
    }
    for (ssize_t written = 0; written < got;) {
      const ssize_t wrote =
          write(copy.get(), block.get() + written, static_cast<size_t>(got - written));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        whole = false;
        break;
      }
      written += wrote;
    }
    offset += static_cast<uint64_t>(got);
  }
  if (copy.Close() && whole) return true;
  unlink(path.c_str());
  return false;
}

uint64_t DefaultMemoryBudget() {
  constexpr uint64_t kMost = uint64_t{512} << 20;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return kMost;
  const uint64_t memory = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
  return std::min(kMost, memory / 8);
}

bool MemoryBudget::Take(uint64_t bytes, bool wait, bool parked) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (bytes <= limit_ && taken_ <= limit_ - bytes) break;
    // Parked bytes come back only when their archive ends, which may wait on
    // this very caller: never wait for them.
    if (!wait || parked_ > limit_ || bytes > limit_ - parked_) return false;
    given_.wait(lock);
  }
  taken_ += bytes;
  most_taken_ = std::max(most_taken_, taken_);
  if (!parked) return true;
  parked_ += bytes;
  lock.unlock();
  // A caller waiting for bytes that no longer fit beside the parked ones
  // stops waiting.
  given_.notify_all();
  return true;
}

void MemoryBudget::Give(uint64_t bytes, bool parked) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    taken_ -= bytes;
    if (parked) parked_ -= bytes;
  }
  given_.notify_all();
}

uint64_t MemoryBudget::taken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return taken_;
}

uint64_t MemoryBudget::most_taken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return most_taken_;
}

}  // namespace vorn

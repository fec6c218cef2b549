/*
 * Hands out anonymous in-memory files against one shared byte budget, and copies such a file to
 * disk. Take reserves bytes under the mutex, then creates or resizes the file with the lock
 * released; Reset and Release both end in GiveBack, which settles the count and wakes waiting
 * callers. The count never exceeds the limit, and the parked bytes are part of it, so the
 * subtractions from the limit cannot wrap.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/long_path_posix.h"
#include "platform/memory_file.h"

namespace vorn {

// Both descriptors share one file position: a seek or read through one moves the other.
OwnedDescriptor DuplicateDescriptor(int descriptor) {
  return OwnedDescriptor(fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
}

bool SaveFileCopy(int descriptor, uint64_t size, const std::string& path) {
  OwnedDescriptor copy(OpenPath(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW));
  if (!copy) return false;
  // An existing file keeps its mode when truncated and a new one gets 0666 less the umask, so the
  // mode is set here, before any byte is written.
  fchmod(copy.get(), 0600);
  constexpr size_t kBlock = size_t{1} << 20;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  bool whole = true;
  for (uint64_t offset = 0; whole && offset < size;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kBlock, size - offset));
    const ssize_t got = pread(descriptor, block.get(), want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the source ends before `size` bytes, which counts as failure too.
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
  // 2 GiB of memory gives 256 MiB; from 4 GiB on the cap of 512 MiB holds.
  return std::min(kMost, memory / 8);
}

MemoryFile MemoryFiles::Take(uint64_t bytes, bool wait, bool parked) {
  if (bytes > limit_) return MemoryFile();
  std::unique_lock<std::mutex> lock(mutex_);
  int descriptor = -1;
  for (;;) {
    // A kept file serves first: its bytes are counted already. One that
    // cannot serve is let go, to make room.
    if (!kept_.empty()) {
      const Kept kept = kept_.back();
      kept_.pop_back();
      // With a limit of 1000, 900 taken and 300 of them kept, a request for 500 finds 600 in
      // others: it does not fit, so the kept file is closed and 600 stay counted.
      const uint64_t others = taken_ - kept.size;
      if (bytes <= limit_ - others) {
        descriptor = kept.descriptor;
        taken_ = others + bytes;
        break;
      }
      close(kept.descriptor);
      taken_ = others;
      continue;
    }
    if (bytes <= limit_ - taken_) {
      taken_ += bytes;
      break;
    }
    // Parked bytes come back only when their archive ends, which may wait on
    // this very caller: never wait for them.
    if (!wait || bytes > limit_ - parked_) return MemoryFile();
    given_.wait(lock);
  }
  most_taken_ = std::max(most_taken_, taken_);
  if (parked) parked_ += bytes;
  lock.unlock();
  // A caller waiting for bytes that no longer fit beside the parked ones
  // stops waiting.
  if (parked) given_.notify_all();
  if (descriptor < 0) descriptor = memfd_create("vorn-member", MFD_CLOEXEC);
  // A kept file has its last user's length and position, so both are set anew.
  if (descriptor < 0 || ftruncate(descriptor, static_cast<off_t>(bytes)) != 0 ||
      lseek(descriptor, 0, SEEK_SET) != 0) {
    if (descriptor >= 0) close(descriptor);
    // Undoes the reservation; the descriptor is already closed, hence -1.
    GiveBack(-1, bytes, parked, false);
    return MemoryFile();
  }
  return MemoryFile(this, descriptor, bytes, parked);
}

void MemoryFiles::GiveBack(int descriptor, uint64_t size, bool parked, bool keep) {
  bool close_it = descriptor >= 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (parked) parked_ -= size;
    if (keep && descriptor >= 0 && kept_.size() < most_kept_) {
      kept_.push_back(Kept{descriptor, size});
      close_it = false;
    } else {
      taken_ -= size;
    }
  }
  if (close_it) close(descriptor);
  // Waiters want different sizes, so all of them look again; a kept file can serve one although
  // the count did not drop.
  given_.notify_all();
}

MemoryFiles::~MemoryFiles() {
  // Files still out point back to the pool, so it must outlive them.
  for (const Kept& kept : kept_) close(kept.descriptor);
}

uint64_t MemoryFiles::taken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return taken_;
}

uint64_t MemoryFiles::most_taken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return most_taken_;
}

void MemoryFile::Reset() {
  if (pool_ == nullptr) return;
  std::exchange(pool_, nullptr)->GiveBack(std::exchange(descriptor_, -1), size_, parked_, true);
  size_ = 0;
}

int MemoryFile::Release() {
  if (pool_ == nullptr) return -1;
  std::exchange(pool_, nullptr)->GiveBack(-1, size_, parked_, false);
  size_ = 0;
  return std::exchange(descriptor_, -1);
}

}  // namespace vorn

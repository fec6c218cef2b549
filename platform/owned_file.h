// Ownership of an open stdio stream: the stream is closed when its owner goes
// out of scope, on every path. A file that was written is closed with
// CloseWritten, which tells whether every byte reached the file.
#pragma once

#include <cstdio>
#include <utility>

namespace vorn {

class OwnedFile {
 public:
  OwnedFile() = default;
  explicit OwnedFile(std::FILE* stream) : stream_(stream) {}
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;
  OwnedFile(OwnedFile&& other) noexcept : stream_(std::exchange(other.stream_, nullptr)) {}
  OwnedFile& operator=(OwnedFile&& other) noexcept {
    if (this != &other) {
      Reset();
      stream_ = std::exchange(other.stream_, nullptr);
    }
    return *this;
  }
  ~OwnedFile() { Reset(); }

  std::FILE* get() const { return stream_; }
  explicit operator bool() const { return stream_ != nullptr; }

  // Closes the stream (errors ignored: for files read, or abandoned).
  void Reset() {
    if (stream_) std::fclose(std::exchange(stream_, nullptr));
  }

  // Flushes and closes a written stream. False when a write, the flush or the
  // close failed (a full disk shows at the latest here). True when nothing is
  // open.
  bool CloseWritten() {
    if (!stream_) return true;
    std::FILE* stream = std::exchange(stream_, nullptr);
    const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
    return std::fclose(stream) == 0 && written;
  }

 private:
  std::FILE* stream_ = nullptr;
};

}  // namespace vorn

// Ownership of an open file, as a stdio stream or as a descriptor: it is
// closed when its owner goes out of scope, on every path. A file that was
// written is closed with CloseWritten (Close for a descriptor), which tells
// whether every byte reached the file.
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

// An open descriptor of the system (a file, a folder, a pipe's end); -1: none.
class OwnedDescriptor {
 public:
  OwnedDescriptor() = default;
  explicit OwnedDescriptor(int descriptor) : descriptor_(descriptor < 0 ? -1 : descriptor) {}
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  OwnedDescriptor(OwnedDescriptor&& other) noexcept
      : descriptor_(std::exchange(other.descriptor_, -1)) {}
  OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
  }
  ~OwnedDescriptor() { Reset(); }

  int get() const { return descriptor_; }
  explicit operator bool() const { return descriptor_ >= 0; }

  // Gives the descriptor up to the caller, who closes it.
  int Release() { return std::exchange(descriptor_, -1); }

  // Closes the descriptor (errors ignored) and the system's errno kept.
  void Reset();

  // Closes a written file. False when the close failed (a write the system
  // took late that did not reach the file). True when nothing is open.
  bool Close();

 private:
  int descriptor_ = -1;
};

}  // namespace vorn

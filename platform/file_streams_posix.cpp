#include "platform/file_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/long_path_posix.h"

namespace vorn {

namespace {

std::FILE* OpenStream(const std::string& path, int flags, const char* mode) {
  const int fd = OpenPath(path, flags);
  if (fd < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd, mode);
  if (stream == nullptr) ::close(fd);
  return stream;
}

// The line printed when a viewed file shrank under the program. Written once,
// before the view is used; the handler only reads it.
char* fault_line = nullptr;
std::size_t fault_line_size = 0;

void EndOnViewFault(int) {
  if (fault_line != nullptr) {
    std::size_t done = 0;
    while (done < fault_line_size) {
      const ssize_t wrote = ::write(1, fault_line + done, fault_line_size - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
  }
  ::_exit(1);
}

void SetFaultMessage(const std::string& message) {
  char* line = static_cast<char*>(std::malloc(message.size() + 1));
  if (line == nullptr) return;
  std::memcpy(line, message.data(), message.size());
  char* old = fault_line;
  fault_line_size = 0;
  fault_line = line;
  fault_line_size = message.size();
  std::free(old);
  // Installed once: a handler that a later part of the program puts in front
  // of this one (to tidy up first) and that hands on to it stays in place.
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = EndOnViewFault;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, nullptr);
}

}  // namespace

std::FILE* OpenForReading(const std::string& path) { return OpenStream(path, O_RDONLY, "rb"); }

std::FILE* CreateForWriting(const std::string& path) {
  return OpenStream(path, O_WRONLY | O_CREAT | O_TRUNC, "wb");
}

FileView::~FileView() {
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

bool ViewWholeFile(std::FILE* stream, const std::string& fault_message, FileView& view) {
  struct stat status {};
  if (stream == nullptr || ::fstat(::fileno(stream), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  if (view.data_ != nullptr) ::munmap(const_cast<char*>(view.data_), view.size_);
  view.data_ = nullptr;
  view.size_ = 0;
  if (status.st_size == 0) return true;
  if (static_cast<uint64_t>(status.st_size) > std::numeric_limits<std::size_t>::max()) return false;
  const auto size = static_cast<std::size_t>(status.st_size);
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, ::fileno(stream), 0);
  if (data == MAP_FAILED) return false;
  SetFaultMessage(fault_message);
  view.data_ = static_cast<const char*>(data);
  view.size_ = size;
  return true;
}

}  // namespace vorn

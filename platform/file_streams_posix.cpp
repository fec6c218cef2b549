/*
 * Opens files as stdio streams by way of an owned descriptor, and maps whole regular files into
 * memory for reading. A view is filled from a stream already open, and from then on the FileView
 * owns the mapping until it is refilled or destroyed.
 */
#include "platform/file_streams.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

#include "platform/long_path_posix.h"
#include "platform/owned_file.h"
#include "platform/termination_posix.h"

namespace vorn {

namespace {

std::FILE* OpenStream(const std::string& path, int flags, const char* mode) {
  OwnedDescriptor fd(OpenPath(path, flags));
  if (!fd) return nullptr;
  std::FILE* stream = ::fdopen(fd.get(), mode);
  // Both would otherwise close the same descriptor; when fdopen fails, `fd` still closes it.
  if (stream != nullptr) fd.Release();  // the stream's now
  return stream;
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
  // The old mapping goes first, so a failure from here on leaves an empty view, while the return
  // above leaves the former one.
  if (view.data_ != nullptr) ::munmap(const_cast<char*>(view.data_), view.size_);
  view.data_ = nullptr;
  view.size_ = 0;
  // mmap refuses a length of zero.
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

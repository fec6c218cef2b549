// Files opened as stdio streams for the companion programs, and read-only
// views of whole files. Every descriptor is close-on-exec, so a program that
// the suite starts inherits none of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vorn {

// Opens `path` for binary reading (a regular file, a pipe, a device). Null on
// failure.
std::FILE* OpenForReading(const std::string& path);

// Creates `path`, or truncates it, for binary writing (permissions 0666 less
// the umask). Null on failure.
std::FILE* CreateForWriting(const std::string& path);

// A read-only view of the whole of a regular file, taken from the system's
// file cache without copying. Unmapped when the owner goes.
class FileView {
 public:
  FileView() = default;
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;
  ~FileView();

  std::string_view bytes() const { return {data_, size_}; }

 private:
  friend bool ViewWholeFile(std::FILE* stream, const std::string& fault_message, FileView& view);
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Makes `view` show the whole of the regular file read by `stream` (an empty
// file gives an empty view). Should the file shrink while it is viewed, a
// read of the part that has gone cannot be answered: the program then prints
// `fault_message` on standard output and ends with status 1 (the message of
// the latest view), after the clean-up of stop_signal.h.
// False when the file cannot be viewed (it is no regular file, or too large
// for memory).
bool ViewWholeFile(std::FILE* stream, const std::string& fault_message, FileView& view);

}  // namespace vorn

// POSIX host services: files, attributes, the working directory, the
// environment and the temp directory (platform.h).
#include "platform/platform.h"

#include "platform/long_path_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace vorn {

std::FILE* OpenRegularFile(const std::string& path) {
  bool absent = false;
  return OpenRegularFile(path, absent);
}

std::FILE* OpenRegularFile(const std::string& path, bool& absent) {
  absent = false;
  // O_NONBLOCK: opening a FIFO must not wait for a writer. It stays set:
  // reads from a regular file never wait, so it changes nothing for them.
  int fd = OpenPath(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    absent = errno == ENOENT || errno == ENOTDIR;
    return nullptr;
  }
  struct stat st;
  const bool measured = fstat(fd, &st) == 0;
  if (!measured || !S_ISREG(st.st_mode)) {
    absent = measured;  // there, but no regular file
    close(fd);
    return nullptr;
  }
  std::FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) close(fd);
  return stream;
}

uint64_t StreamLength(std::FILE* stream) {
  if (fseeko(stream, 0, SEEK_END) != 0) return 0;
  const off_t end = ftello(stream);
  return end > 0 ? static_cast<uint64_t>(end) : 0;
}

uint64_t RegularFileSize(std::FILE* stream) {
  struct stat st;
  if (stream == nullptr || fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<uint64_t>(st.st_size);
}

bool ClearReadOnly(const std::string& path) {
  // A link has no permissions of its own; changing its target's would reach
  // outside the directory being tidied.
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  return chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR) == 0;
}

bool MakeDirectory(const std::string& path, unsigned mode) {
  return mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool CurrentDirectory(std::string& directory) {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      directory.assign(buffer.c_str());
      return true;
    }
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool IsPrivateDirectory(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != geteuid()) return false;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
  return access(path.c_str(), R_OK | W_OK | X_OK) == 0;
}

std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
  return entries;
}

std::string DefaultTempDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

}  // namespace vorn

// POSIX implementation of the host services (platform.h).
// (Being filled in: the services below are placeholders until then.)
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace vorn {

std::FILE* OpenRegularFile(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) close(fd);
  return stream;
}

bool ListDirectory(const std::string&, bool, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  return false;
}
bool GetAttributes(const std::string&, DirectoryEntry&) { return false; }
bool ClearReadOnly(const std::string&) { return false; }
bool MakeDirectory(const std::string&, unsigned) { return false; }
bool CurrentDirectory(std::string&) { return false; }
bool DeleteFile(const std::string&) { return false; }
int RunProgram(const std::string&, const std::vector<std::string>&) { return -1; }
void WaitForKey() {}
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

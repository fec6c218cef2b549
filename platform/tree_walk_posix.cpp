// The one walk of a tree (tree_walk_posix.h). Folders are read with Linux's
// getdents64 into a buffer on the stack, which a signal handler may do; the C
// library's folder reading allocates.
#include "platform/tree_walk_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/owned_file.h"

namespace vorn {
namespace {

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The fixed part of a record of getdents64; the name follows d_type. Records
// are at least this long and 8-byte aligned.
struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
};
constexpr size_t kNameOffset = offsetof(LinuxDirent64, d_type) + 1;

// The names of an open folder, read in batches.
class FolderReader {
 public:
  explicit FolderReader(int fd) : fd_(fd) {}

  void Rewind() {
    lseek(fd_, 0, SEEK_SET);
    got_ = 0;
    at_ = 0;
  }

  // The next name ("." and ".." left out) and its type as the folder holds
  // it (DT_UNKNOWN where the file system does not say); null at the end of the
  // folder or when it cannot be read.
  const char* Next(unsigned char& type) {
    for (;;) {
      if (at_ >= got_) {
        at_ = 0;
        got_ = syscall(SYS_getdents64, fd_, buffer_, sizeof buffer_);
        if (got_ <= 0) {
          got_ = 0;
          return nullptr;
        }
      }
      LinuxDirent64 entry;
      std::memcpy(&entry, buffer_ + at_, sizeof entry);
      if (entry.d_reclen == 0) {
        got_ = 0;
        return nullptr;
      }
      const char* name = buffer_ + at_ + kNameOffset;
      at_ += entry.d_reclen;
      type = entry.d_type;
      if (!IsDotOrDotDot(name)) return name;
    }
  }

  // Every name of the batch in hand has been given out.
  bool BatchUsedUp() const { return at_ >= got_; }

 private:
  int fd_;
  alignas(8) char buffer_[4096];
  long got_ = 0;
  long at_ = 0;
};

enum class Mode { kRemove, kTake };

struct Walk {
  Mode mode;
  int top_fd;      // folders too deep to open move up into this one
  int to_fd = -1;  // kTake: where the file goes
  const char* to_name = nullptr;
  bool ended = false;  // kTake: a regular file was found
  bool taken = false;  // ... and moved
  unsigned lifts = 0;  // folders moved up into the top
};

// Names for folders moved up, unique within a run.
std::atomic<unsigned> lifted_count{0};

// Moves the folder `name` of `parent_fd` up into the top of the walk under a
// name of its own. True when it moved.
bool Lift(Walk& walk, int parent_fd, const char* name) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    unsigned number = lifted_count.fetch_add(1, std::memory_order_relaxed);
    char lifted[32] = "lifted.";
    char digits[16];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    size_t at = std::strlen(lifted);
    while (count > 0) lifted[at++] = digits[--count];
    lifted[at] = '\0';
    if (renameat(parent_fd, name, walk.top_fd, lifted) == 0) {
      ++walk.lifts;
      return true;
    }
    // A name taken already (a folder that is not empty, or no folder).
    if (errno != EEXIST && errno != ENOTEMPTY && errno != ENOTDIR) return false;
  }
  return false;
}

void WalkFolder(Walk& walk, int fd, int depth);

// Deals with `name` (of the folder's `type`) in the folder `fd`, `depth`
// below the top. True when the folder changed (the entry went or moved).
bool Visit(Walk& walk, int fd, const char* name, unsigned char type, int depth) {
  // What is no folder goes at once; unlinkat never removes a folder, nor
  // follows a link.
  if (walk.mode == Mode::kRemove && type != DT_DIR && type != DT_UNKNOWN &&
      unlinkat(fd, name, 0) == 0) {
    return true;
  }
  struct stat st;
  if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    if (walk.mode == Mode::kRemove) return unlinkat(fd, name, 0) == 0;
    if (!S_ISREG(st.st_mode)) return false;
    walk.ended = true;
    walk.taken = renameat(fd, name, walk.to_fd, walk.to_name) == 0;
    return walk.taken;
  }
  // The folders from the top down to this one are open.
  if (depth + 2 > kOpenFolders) return Lift(walk, fd, name);
  if ((st.st_mode & S_IRWXU) != S_IRWXU) {
    fchmodat(fd, name, (st.st_mode & 07777) | S_IRWXU, 0);
  }
  OwnedDescriptor sub(openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!sub) return depth > 0 && (errno == EMFILE || errno == ENFILE) && Lift(walk, fd, name);
  WalkFolder(walk, sub.get(), depth + 1);
  sub.Reset();
  return walk.mode == Mode::kRemove && unlinkat(fd, name, AT_REMOVEDIR) == 0;
}

void WalkFolder(Walk& walk, int fd, int depth) {
  FolderReader reader(fd);
  for (;;) {
    const unsigned lifts_before = walk.lifts;
    bool changed = false;
    reader.Rewind();
    unsigned char type = DT_UNKNOWN;
    while (const char* name = reader.Next(type)) {
      if (Visit(walk, fd, name, type, depth)) changed = true;
      if (walk.ended) return;
      // Names go while the folder is read: after a batch that changed it,
      // the reading begins again.
      if (changed && reader.BatchUsedUp()) break;
    }
    // The top is read again while folders come up into it.
    if (!changed && (depth > 0 || walk.lifts == lifts_before)) return;
  }
}

}  // namespace

bool RemoveTreeAt(int parent_fd, const char* name) {
  struct stat st;
  if (fstatat(parent_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return unlinkat(parent_fd, name, 0) == 0;
  if ((st.st_mode & S_IRWXU) != S_IRWXU) {
    fchmodat(parent_fd, name, (st.st_mode & 07777) | S_IRWXU, 0);
  }
  OwnedDescriptor top(openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!top) return false;
  Walk walk{Mode::kRemove, top.get()};
  WalkFolder(walk, top.get(), 0);
  top.Reset();
  return unlinkat(parent_fd, name, AT_REMOVEDIR) == 0;
}

bool TakeFirstFile(int folder_fd, int to_fd, const char* to_name) {
  Walk walk{Mode::kTake, folder_fd, to_fd, to_name};
  WalkFolder(walk, folder_fd, 0);
  return walk.taken;
}

}  // namespace vorn

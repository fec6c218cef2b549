// Outputs written beside their targets and renamed over them (replaced_output.h).
// Every step works on the target's folder, opened afresh by its path (of any
// length) for each step, and on names within it, so that a run holds no
// descriptor but its stream for each output.
#include "platform/replaced_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "platform/long_path_posix.h"
#include "platform/termination_posix.h"

namespace vorn {
namespace {

#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY;
#endif

// The system follows at most this many links in one lookup; so does the
// resolution of a target.
constexpr int kMaximumLinks = 40;

// A hidden name holds this much of the target's name at most, so that it stays
// within the system's limit on one name.
constexpr size_t kNameKept = 200;

OwnedDescriptor OpenFolder(const std::string& folder) {
  return OwnedDescriptor(OpenPath(folder, kFolderFlags));
}

// `path` split at its last "/" into its folder ("." when it has none; the
// "/" kept, so that "/x" gives "/") and its name.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder.assign(1, '.');
    name = path;
  } else {
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
}

// The folder and name of the file that `target` leads to through symbolic
// links, where that file is or would be created. False when a folder on the
// way cannot be opened, or the links go on past the system's limit.
bool FollowLinks(const std::string& target, std::string& folder, std::string& name) {
  std::string path = target;
  for (int links = 0; links <= kMaximumLinks; ++links) {
    SplitPath(path, folder, name);
    if (name.empty()) {
      errno = EISDIR;
      return false;
    }
    OwnedDescriptor at = OpenFolder(folder);
    if (!at) return false;
    struct stat status {};
    if (::fstatat(at.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return errno == ENOENT;  // a new file, made under this name
    }
    if (!S_ISLNK(status.st_mode)) return true;
    std::string link(4096, '\0');
    const ssize_t length = ::readlinkat(at.get(), name.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<size_t>(length) >= link.size()) return false;
    link.resize(static_cast<size_t>(length));
    path = link[0] == '/' || folder == "." ? link : folder + link;
  }
  errno = ELOOP;
  return false;
}

// Eight hexadecimal digits that differ between runs and between the outputs
// of one run.
std::string UniqueSuffix() {
  static std::atomic<uint64_t> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  uint64_t mix = (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1) ^
                 (static_cast<uint64_t>(now.tv_sec) << 20) ^ static_cast<uint64_t>(now.tv_nsec);
  // SplitMix64's finaliser spreads every input bit over the digits.
  mix = (mix ^ (mix >> 30)) * 0xBF58476D1CE4E5B9u;
  mix = (mix ^ (mix >> 27)) * 0x94D049BB133111EBu;
  mix ^= mix >> 31;
  static const char kDigits[] = "0123456789abcdef";
  std::string suffix(8, '0');
  for (char& digit : suffix) {
    digit = kDigits[mix & 15];
    mix >>= 4;
  }
  return suffix;
}

// The path of `name` in `folder`, as the signal's clean-up removes it.
std::string PathIn(const std::string& folder, const std::string& name) {
  return folder == "." ? name : folder + name;
}

}  // namespace

ReplacedOutput::ReplacedOutput(ReplacedOutput&& other) noexcept
    : stream_(std::move(other.stream_)),
      target_(std::exchange(other.target_, {})),
      folder_(std::exchange(other.folder_, {})),
      base_(std::exchange(other.base_, {})),
      new_name_(std::exchange(other.new_name_, {})),
      finished_(std::exchange(other.finished_, false)),
      removal_(std::move(other.removal_)) {}

ReplacedOutput& ReplacedOutput::operator=(ReplacedOutput&& other) noexcept {
  if (this != &other) {
    Abandon();
    stream_ = std::move(other.stream_);
    target_ = std::exchange(other.target_, {});
    folder_ = std::exchange(other.folder_, {});
    base_ = std::exchange(other.base_, {});
    new_name_ = std::exchange(other.new_name_, {});
    finished_ = std::exchange(other.finished_, false);
    removal_ = std::move(other.removal_);
  }
  return *this;
}

bool ReplacedOutput::Open(const std::string& target) {
  Abandon();
  std::string folder, name;
  if (target.empty() || !FollowLinks(target, folder, name)) return false;
  OwnedDescriptor at = OpenFolder(folder);
  if (!at) return false;

  struct stat status {};
  const bool exists = ::fstatat(at.get(), name.c_str(), &status, 0) == 0;
  if (exists && S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (exists && !S_ISREG(status.st_mode)) {
    // A device or a FIFO has no bytes to keep: it is written as a stream.
    // Opening a FIFO waits for its reader; a stop signal ends that wait.
    StopEndsWait wait;
    if (wait.stopped()) {
      errno = EINTR;
      return false;
    }
    OwnedDescriptor fd(::openat(at.get(), name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!fd) return false;
    stream_ = OwnedFile(::fdopen(fd.get(), "wb"));
    if (!stream_) return false;
    fd.Release();  // the stream's now
    target_ = target;
    return true;
  }
  // A file this user may not write is not replaced behind its back.
  if (exists && ::faccessat(at.get(), name.c_str(), W_OK, AT_EACCESS) != 0) return false;

  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate(1, '.');
    candidate.append(name, 0, kNameKept).append(".vorn-").append(UniqueSuffix());
    SignalCleanup removal = ReserveFileRemoval(PathIn(folder, candidate));
    OwnedDescriptor fd;
    {
      // Created and its removal armed with no signal in between.
      SignalsHeld held;
      fd = OwnedDescriptor(::openat(at.get(), candidate.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (fd) ArmCleanup(removal);
    }
    if (!fd) {
      if (errno == EEXIST) continue;
      return false;
    }
    // The target's own permissions carry over; the set-id bits do not.
    if (exists) (void)::fchmod(fd.get(), status.st_mode & 01777);
    folder_ = folder;
    base_ = name;
    new_name_ = candidate;
    removal_ = std::move(removal);
    target_ = target;
    stream_ = OwnedFile(::fdopen(fd.get(), "wb"));
    if (!stream_) {
      Abandon();
      return false;
    }
    fd.Release();  // the stream's now
    return true;
  }
  errno = EEXIST;
  return false;
}

bool ReplacedOutput::Finish() {
  if (!stream_) return true;
  std::FILE* stream = stream_.get();
  bool written = std::fflush(stream) == 0 && !std::ferror(stream);
  // On the disk before it takes the target's place, so that a crash leaves
  // the old file or the whole new one.
  if (!new_name_.empty()) written = ::fsync(::fileno(stream)) == 0 && written;
  written = stream_.CloseWritten() && written;
  finished_ = true;
  return written;
}

bool ReplacedOutput::Replace() {
  if (new_name_.empty()) return true;
  OwnedDescriptor at = OpenFolder(folder_);
  if (!at || ::renameat(at.get(), new_name_.c_str(), at.get(), base_.c_str()) != 0) return false;
  removal_.Disarm();
  new_name_.clear();
  return true;
}

bool ReplacedOutput::Commit() { return CommitOutputs({this}).empty(); }

void ReplacedOutput::Abandon() {
  stream_.Reset();
  if (!new_name_.empty()) {
    SignalsHeld held;
    OwnedDescriptor at = OpenFolder(folder_);
    if (at) ::unlinkat(at.get(), new_name_.c_str(), 0);
    removal_.Disarm();
    new_name_.clear();
  }
  folder_.clear();
  base_.clear();
  finished_ = false;
}

bool ReplacedOutput::Identity(uint64_t& device, uint64_t& inode) const {
  struct stat status {};
  if (!stream_ || ::fstat(::fileno(stream_.get()), &status) != 0) return false;
  device = static_cast<uint64_t>(status.st_dev);
  inode = static_cast<uint64_t>(status.st_ino);
  return true;
}

std::vector<const ReplacedOutput*> CommitOutputs(const std::vector<ReplacedOutput*>& outputs) {
  std::vector<const ReplacedOutput*> failed;
  for (ReplacedOutput* output : outputs) {
    if (output->stream_ && !output->Finish()) failed.push_back(output);
  }
  if (failed.empty()) {
    SignalsHeld held;
    for (ReplacedOutput* output : outputs) {
      if (output->finished_ && !output->Replace()) failed.push_back(output);
    }
  }
  for (ReplacedOutput* output : outputs) output->Abandon();
  return failed;
}

}  // namespace vorn

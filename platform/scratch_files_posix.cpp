// Scratch files removed by the signals that end a run (stop_signal.h). A name
// is created and its removal armed with the signals held, and its removal
// disarmed before the name is deleted, so that a signal never finds a file
// that is missing from the table, nor removes a file that another process
// made under a name this run failed to create.
#include "platform/scratch_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <utility>

#include "platform/owned_file.h"
#include "platform/termination_posix.h"

namespace vorn {
namespace {

struct ScratchEntry {
  std::string path;  // empty: a free entry
  SignalCleanup removal;
};

std::mutex entries_changing;
ScratchEntry entries[kMaxScratchFiles];

}  // namespace

std::FILE* CreateScratchFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(entries_changing);
  ScratchEntry* entry = nullptr;
  for (ScratchEntry& candidate : entries) {
    if (candidate.path.empty()) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr || path.empty()) return nullptr;
  SignalCleanup removal = ReserveFileRemoval(path);
  if (!removal) return nullptr;
  SignalsHeld held;
  OwnedDescriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return nullptr;
  std::FILE* stream = fdopen(fd.get(), "w+b");
  if (stream == nullptr) {
    fd.Reset();
    unlink(path.c_str());
    return nullptr;
  }
  fd.Release();  // the stream's now
  ArmCleanup(removal);
  entry->path = path;
  entry->removal = std::move(removal);
  return stream;
}

void RemoveScratchFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(entries_changing);
  for (ScratchEntry& entry : entries) {
    if (!entry.path.empty() && entry.path == path) {
      SignalsHeld held;
      entry.removal.Disarm();
      unlink(path.c_str());
      entry.path.clear();
      return;
    }
  }
}

}  // namespace vorn

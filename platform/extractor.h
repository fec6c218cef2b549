// Reading the archives that the scanner expands. Every member that the caller
// wants, and only those, is extracted, each under its base name: into a
// memory file, or flat into a destination folder. Nothing from an archive is
// ever used as a path (only a member's base name, as one name in that
// folder); links, devices and folders in an archive are never created; a
// member is handed over, or lands, only once it is extracted completely.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/archive_kinds.h"
#include "platform/memory_file.h"
#include "platform/owned_file.h"

namespace vorn {

enum class ArchiveStatus {
  kRead,  // read to its end (the members in failed_members aside)
  // Read in process, not an archive of its kind or damaged past its members;
  // or, for any kind, the staging or destination folder could not be made or opened.
  kUnreadable,
  kNotStarted,  // read by `program`, which could not be started (missing, not executable)
  kFailed,      // read by `program`, which failed on the archive as a whole
  kStopped,     // a stop signal came (stop_signal.h); the complete members are in place
};

// What became of one archive. The scan lists it as the archive's lines (the
// archive or a member that could not be read, the program that failed): data
// of that archive, not a failure of the run, which goes on.
struct ArchiveOutcome {
  ArchiveStatus status = ArchiveStatus::kRead;
  const char* program = nullptr;  // the external program that the status names
  // Base names of wanted members that could not be extracted completely (a
  // bad checksum, a password, an unsupported method, a truncated archive, a
  // write error, or a size past the budget), in archive order.
  std::vector<std::string> failed_members;
};

// One member as its reader completed it.
struct ExtractedMember {
  std::string name;  // its base name
  uint64_t size = 0;
  MemoryFile memory;  // the member's bytes; empty: it landed
  // A landed member: the file under `name` in the destination folder, open
  // for reading by position (not open when it could not be opened again: it
  // is then opened by its path).
  OwnedDescriptor landed;
};

// Where the members of an archive go, when the caller takes them as they
// come.
struct MemberSink {
  // Called before a wanted member is read, with its name and declared size
  // (kUnknownSize when its header gives none): a memory file sized for it,
  // or an empty one, which has it land in the destination folder instead.
  std::function<MemoryFile(const std::string& name, uint64_t size)> reserve;
  // Called with each member once it is complete, in archive order.
  std::function<void(ExtractedMember member)> take;
};

inline constexpr uint64_t kUnknownSize = UINT64_MAX;

// Reads the archive of `kind` at `archive_path` once and extracts every
// regular-file member whose base name `wanted` accepts: into a memory file
// when `sink` reserves memory for it, else into `destination_directory`
// (mode 0600, replacing a file of that name: a later member of one name
// replaces an earlier one); with a sink, each complete member is handed to
// sink->take. `staging_directory` is made afresh for the members that land,
// while they are under way, and removed again. The members landed in the
// folder together may take at most `space_budget` bytes; a member that would
// pass it is not extracted (or stops where it passes it) and counts as
// failed.
ArchiveOutcome ExtractMembers(ArchiveKind kind, const std::string& archive_path,
                              const std::string& staging_directory,
                              const std::string& destination_directory,
                              const std::function<bool(const std::string&)>& wanted,
                              uint64_t space_budget, const MemberSink* sink = nullptr);

// Settles, once and before several threads read archives, what the readers
// take from the host as they go: the local time zone, which a reader looks up
// as it converts each member's date. With TZ unset the C library reads the
// zone's file again at every conversion; TZ names that same file, so that it
// is read once. Call before any thread is started.
void PrepareArchiveReaders();

// The bytes this user may still write in the file system that holds
// `directory`; UINT64_MAX when that cannot be had.
uint64_t FreeSpace(const std::string& directory);

}  // namespace vorn

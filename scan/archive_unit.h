// One archive as a unit of work of the examination queue: read once, from
// its start to its end, by the thread that takes it, its members examined as
// they come (by that thread, or by another that is free), and its entries
// given in the order the listing has them: the archive's own report (its
// count and messages), then its members in byte order of their names, a
// later member of one name in place of an earlier one.
//
// A member is read into a memory file within the run's memory budget; one
// that does not fit lands in the archive's slot of the scratch folder, as
// today's members all did. The further parts of a split image land there
// too, since the image's first part opens them by name; that first part is
// examined once the archive is read to its end, when every part is in place.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "listing/file_examination.h"
#include "listing/scan_settings.h"
#include "platform/archive_kinds.h"
#include "platform/extractor.h"
#include "platform/memory_file.h"
#include "platform/status.h"
#include "scan/listed_file.h"
#include "scan/name_matches.h"
#include "scan/scan_options.h"

namespace vorn {

class ScratchFolders;  // archive_expansion.h

struct ArchiveToExamine {
  ArchiveKind kind = kZip;
  std::string path;         // as messages name it
  std::string listed_name;  // the archive's name column
  const ScratchFolders* folders = nullptr;
  // The names the run was given: the reader keeps the members' names that
  // match one (NameMatches::Names), and the writer notes them as it appends
  // the archive's entries (NoteMatchedMembers).
  NameMatches* matches = nullptr;
};

// One member, complete: open for its examination, then its entry.
struct ArchiveMember {
  std::string name;
  FileToExamine file;
  MemoryFile memory;      // its bytes, until it is examined; empty: it landed
  bool landed = false;    // in the slot's folder, not in memory
  bool head = false;      // the first part of a split image: examined last
  bool replaced = false;  // a later member of its name came
  bool examined = false;
  RenderedEntry entry;
  std::exception_ptr failure;  // what its examination threw
};

// The work on one archive, shared by the thread that reads it and those that
// examine its members.
struct ArchiveWork {
  ArchiveWork(ArchiveToExamine to_examine, const ScanSettings& run_settings,
              const ScanOptions& run_options, const std::atomic<bool>& run_abandoned)
      : archive(std::move(to_examine)),
        settings(run_settings),
        options(run_options),
        abandoned(run_abandoned) {}

  const ArchiveToExamine archive;
  const ScanSettings& settings;
  const ScanOptions& options;
  const std::atomic<bool>& abandoned;  // the run ends without these entries

  // The reader's own until the work is complete.
  bool begun = false;  // reading began before a stop signal
  bool has_slot = false;
  size_t slot = 0;
  std::string files;  // the slot's folder
  ArchiveOutcome outcome;
  std::exception_ptr failure;                           // what reading threw
  std::vector<std::unique_ptr<ArchiveMember>> members;  // in archive order
  std::map<std::string, ArchiveMember*> latest;         // by name: its latest member
  // Names of further parts of a split image whose part before came: the
  // series character's position.
  std::map<std::string, size_t> expected_parts;
  size_t heads_in_memory = 0;
  // Members the include patterns select whose names match a name the run
  // was given, excluded ones and those not extracted too, in archive order.
  std::vector<std::string> matched_names;

  // The reading, and every member handed to another thread, still to end.
  std::atomic<int> outstanding{1};
};

// Hands `member` to another thread, which examines it with
// ExamineHandedMember; false when no thread is free: the reader examines it
// itself.
using MemberHandOver = std::function<bool(ArchiveMember& member)>;

// First parts of split images held in memory files until the archive's end,
// each with its descriptor open; the rest wait in the slot's folder.
inline constexpr size_t kHeadsInMemory = 4;

// Descriptors an archive holds while it is read: the archive, the slot's two
// folders, the member being read and the one being examined, what starting
// an external reader opens for a moment, and the first parts held in memory.
inline constexpr size_t kArchiveDescriptors = 8 + kHeadsInMemory;

// Reads the archive of `work`. True when that completed the work (no member
// handed over is still being examined): FinishArchive comes next.
bool ReadArchive(ArchiveWork& work, const MemberHandOver& hand_over);

// Examines a member handed over. True when that completed the work.
bool ExamineHandedMember(ArchiveWork& work, ArchiveMember& member);

// What a completed archive adds to the listing, in order: the report, then
// the members' entries up to the first whose examination threw, if any; and
// a failure of the run after them (the slot's folder could not be emptied).
struct ArchiveEntries {
  std::vector<RenderedEntry> entries;
  std::exception_ptr failure;
  Status status;
};

// Examines the first parts of split images, orders the entries, empties the
// slot and gives it back. REQUIRES: the work is complete.
ArchiveEntries FinishArchive(ArchiveWork& work);

// Notes in the run's NameMatches the members of `work` that matched a name
// given. Called by the writer, as it appends the archive's entries.
void NoteMatchedMembers(ArchiveWork& work);

}  // namespace vorn

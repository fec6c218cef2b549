#include "scan/archive_unit.h"

#include <optional>
#include <set>
#include <utility>

#include "ident/split_image.h"
#include "listing/listing_prefix.h"
#include "platform/stop_signal.h"
#include "refdata/text_clean.h"
#include "scan/archive_expansion.h"
#include "scan/examine_file.h"
#include "scan/options.h"
#include "scan/pattern_match.h"

namespace vorn {

namespace {

// What the walk reports of one archive: that it was examined, and its
// messages.
RenderedEntry ArchiveReport(const ArchiveOutcome& outcome, const std::string& archive) {
  RenderedEntry report;
  report.archives_examined = 1;
  const std::string name = MessageText(archive);
  const std::string program = outcome.program != nullptr ? outcome.program : "";
  switch (outcome.status) {
    case ArchiveStatus::kNotStarted:
      report.messages += "Could not run the extractor " + program + " for " + name + "\n";
      break;
    case ArchiveStatus::kFailed:
      report.messages += "The extractor " + program + " failed on " + name + "\n";
      break;
    case ArchiveStatus::kUnreadable:
      report.messages += "Could not read archive " + name + "\n";
      break;
    case ArchiveStatus::kRead:
    case ArchiveStatus::kStopped: break;
  }
  for (const std::string& member : outcome.failed_members) {
    report.messages += "Could not extract " + MessageText(member) + " from " + name + "\n";
  }
  return report;
}

bool Abandoned(const ArchiveWork& work) {
  return StopRequested() || work.abandoned.load(std::memory_order_relaxed);
}

// Examines `member` into its entry; its files are closed and its memory
// given back. After a stop signal, or when the run ends without the
// archive's entries, it is only closed.
void Examine(const ArchiveWork& work, ArchiveMember& member) {
  if (!Abandoned(work)) {
    try {
      FileExamination examination(work.settings);
      ExamineFile(examination, work.options, member.file);
      member.entry = std::move(examination.entry);
      member.examined = true;
    } catch (...) {
      // Out of memory, say: the listing ends before this member.
      member.failure = std::current_exception();
    }
  }
  member.file.Close();
  member.memory.Reset();
}

// The name that follows `name` in its split image's series at `position`.
void ExpectNextPart(ArchiveWork& work, const std::string& name, size_t position) {
  std::string next = name;
  if (StepToNextPart(next, position)) work.expected_parts[next] = position;
}

// Where the member `name` of `size` bytes goes: into a memory file when the
// budget has room for it (waiting for the members in flight, when they hold
// it); into the slot's folder when its size is unknown, or it is a further
// part of a split image, which its first part opens by name.
MemoryFile Reserve(ArchiveWork& work, const std::string& name, uint64_t size) {
  if (size == kUnknownSize || work.expected_parts.count(name) != 0) return MemoryFile();
  const bool head = SeriesPosition(name).has_value();
  if (head && work.heads_in_memory >= kHeadsInMemory) return MemoryFile();
  // A first part waits for the archive's end: its bytes are parked.
  MemoryFile file = work.archive.folders->memory().Take(size, true, head);
  if (file && head) ++work.heads_in_memory;
  return file;
}

// Takes a complete member as the reader hands it over: examined at once (by
// a free thread, or here), unless it is the first part of a split image.
void Take(ArchiveWork& work, ExtractedMember extracted, const MemberHandOver& hand_over) {
  auto member = std::make_unique<ArchiveMember>();
  ArchiveMember& taken = *member;
  taken.name = extracted.name;
  FileToExamine& file = taken.file;
  file.path = work.files + "/" + extracted.name;
  file.listing_prefix =
      ArchiveMemberPrefix(work.archive.listed_name, extracted.name, ListedNameLength(work.options));
  file.size = extracted.size;
  file.from_archive = true;
  file.archive = work.archive.path;
  file.member = extracted.name;
  taken.memory = std::move(extracted.memory);
  taken.landed = !taken.memory;
  if (taken.landed) {
    file.descriptor = std::move(extracted.landed);
  } else {
    // The examination closes its own descriptor; the memory file goes back
    // to its pool after it.
    OwnedDescriptor own = DuplicateDescriptor(taken.memory.descriptor());
    file.descriptor = own ? std::move(own) : OwnedDescriptor(taken.memory.Release());
  }

  const auto [latest, first] = work.latest.try_emplace(taken.name, &taken);
  if (!first) {
    ArchiveMember& earlier = *latest->second;
    earlier.replaced = true;
    // A first part waiting for the archive's end is let go at once; any
    // other earlier member may be under examination still.
    if (earlier.head) {
      earlier.file.Close();
      earlier.memory.Reset();
    }
    latest->second = &taken;
  }
  if (const std::optional<size_t> position = SeriesPosition(taken.name)) {
    taken.head = true;
    ExpectNextPart(work, taken.name, *position);
    // A landed first part is opened again by its name at the end.
    if (taken.landed) file.descriptor.Reset();
  } else if (const auto part = work.expected_parts.find(taken.name);
             part != work.expected_parts.end()) {
    ExpectNextPart(work, taken.name, part->second);
  }
  work.members.push_back(std::move(member));
  if (taken.head) return;
  work.outstanding.fetch_add(1, std::memory_order_relaxed);
  if (!hand_over(taken)) {
    Examine(work, taken);
    work.outstanding.fetch_sub(1, std::memory_order_relaxed);  // the reading's own stays
  }
}

// Puts every further part of a split image whose first part is in the
// archive into the slot's folder, where that first part opens them by name:
// a part read into memory has been let go, and is read again from the
// archive (it came before the part it follows). A part that cannot be put
// there counts as a member that could not be extracted.
void PlaceFurtherParts(ArchiveWork& work) {
  std::set<std::string> again;
  for (const auto& [name, member] : work.latest) {
    if (!member->head) continue;
    const size_t position = *SeriesPosition(name);
    std::string part = name;
    while (StepToNextPart(part, position)) {
      const auto found = work.latest.find(part);
      if (found == work.latest.end()) break;
      ArchiveMember& placed = *found->second;
      if (placed.landed) continue;
      // A part that is itself a first part still has its memory file.
      if (placed.memory &&
          SaveFileCopy(placed.memory.descriptor(), placed.file.size, placed.file.path)) {
        continue;
      }
      again.insert(part);
    }
  }
  if (again.empty()) return;
  const ScratchFolders::Slot& slot = work.archive.folders->slot(work.slot);
  const ArchiveOutcome reread = ExtractMembers(
      work.archive.kind, work.archive.path, slot.staging, slot.files,
      [&again](const std::string& name) { return again.count(name) != 0; },
      SpaceBudget(slot.files));
  std::vector<std::string> failed = reread.failed_members;
  if (reread.status != ArchiveStatus::kRead) failed.assign(again.begin(), again.end());
  for (const std::string& name : failed) {
    if (again.count(name) == 0 || work.latest.erase(name) == 0) continue;
    work.outcome.failed_members.push_back(name);
    // An earlier member of its name that landed is no part either.
    DeleteFile(work.files + "/" + name);
  }
}

}  // namespace

bool ReadArchive(ArchiveWork& work, const MemberHandOver& hand_over) {
  const ScratchFolders& folders = *work.archive.folders;
  // An archive not begun before a stop signal is not read, nor counted: the
  // walk on one thread ends before it.
  work.begun = !Abandoned(work);
  if (!work.begun) {
    // Nothing to read.
  } else if (!folders.TakeSlot(work.slot)) {
    work.outcome.status = ArchiveStatus::kUnreadable;
  } else {
    work.has_slot = true;
    const ScratchFolders::Slot& slot = folders.slot(work.slot);
    work.files = slot.files;
    const ScanOptions& options = work.options;
    // A member is read only when the include patterns select it and the
    // exclusions do not: each archive is read once, whatever the patterns.
    auto wanted = [&work, &options](const std::string& name) {
      if (work.abandoned.load(std::memory_order_relaxed)) return false;
      if (!MatchesAny(name, options.include_patterns)) return false;
      if (work.archive.matches != nullptr && work.archive.matches->Names(name)) {
        work.matched_names.push_back(name);
      }
      return !MatchesAny(name, options.exclude_patterns);
    };
    MemberSink sink;
    sink.reserve = [&work](const std::string& name, uint64_t size) {
      return Reserve(work, name, size);
    };
    sink.take = [&work, &hand_over](ExtractedMember member) {
      Take(work, std::move(member), hand_over);
    };
    try {
      work.outcome = ExtractMembers(work.archive.kind, work.archive.path, slot.staging, slot.files,
                                    wanted, SpaceBudget(slot.files), &sink);
    } catch (...) {
      work.failure = std::current_exception();
    }
  }
  return work.outstanding.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

bool ExamineHandedMember(ArchiveWork& work, ArchiveMember& member) {
  Examine(work, member);
  return work.outstanding.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

ArchiveEntries FinishArchive(ArchiveWork& work) {
  ArchiveEntries result;
  if (!work.begun) {
    // No entries.
  } else if (work.failure) {
    result.failure = work.failure;
  } else {
    if (!Abandoned(work)) {
      PlaceFurtherParts(work);
      for (const auto& [name, member] : work.latest) {
        if (member->head) Examine(work, *member);
      }
    }
    result.entries.reserve(work.latest.size() + 1);
    result.entries.push_back(ArchiveReport(work.outcome, work.archive.path));
    // In byte order of their names, as the members' folder lists them.
    for (const auto& [name, member] : work.latest) {
      if (member->failure) {
        result.failure = member->failure;
        break;
      }
      if (member->examined) result.entries.push_back(std::move(member->entry));
    }
  }
  work.members.clear();
  work.latest.clear();
  if (work.has_slot) {
    result.status = EmptyDirectory(work.files);
    work.archive.folders->GiveSlot(work.slot);
    work.has_slot = false;
  }
  return result;
}

void NoteMatchedMembers(ArchiveWork& work) {
  if (work.archive.matches == nullptr) return;
  for (const std::string& name : work.matched_names) work.archive.matches->Note(name);
  work.matched_names.clear();
}

}  // namespace vorn

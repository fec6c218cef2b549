#include "scan/examination_queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/address_space.h"
#include "platform/descriptor_limit.h"
#include "platform/processor_count.h"
#include "platform/stop_signal.h"
#include "scan/archive_unit.h"
#include "scan/examine_file.h"

namespace vorn {

namespace {

// A unit of work handed over, and the entries it yields, in order: a batch of
// files that a worker examines (the entries once it rendered them), a report
// of the walk's own, done as it is queued, or an archive that a worker reads
// (its report, then its members' entries, once every member is examined). Small files go in
// batches: a file of a few KiB takes a few microseconds to examine, less than handing it to another
// thread costs, so a worker takes several at once and the threads meet once per batch, not once per
// file.
struct QueuedUnit {
  std::vector<FileToExamine> files;
  // Descriptors the batch holds while queued: one per file handed over open
  // or measured, one per folder held open for files handed over unopened.
  size_t descriptors = 0;
  size_t unopened = 0;  // files handed over unopened
  std::vector<RenderedEntry> entries;
  // What examining a file threw (the first; the batch's files after it are
  // not examined), rethrown on the writer's thread after the entries before
  // it, as the walk's own thread would have thrown it there.
  std::exception_ptr failure;
  std::unique_ptr<ArchiveWork> archive;
  // Entries at the start that are the walk's reports (a report's, an
  // archive's own): appended also after a stop signal.
  size_t reports = 0;
  Status status;  // a failure of the run after the entries
  // The readings of its files examined before the DATs' catalog was made,
  // while it waits for their look-ups (parked).
  std::vector<std::vector<TakenDigests>> readings;
  bool parked = false;
  bool sealed = false;  // no file is added any more: a worker may take it
  bool taken = false;   // a worker took it (a report: done as queued)
  bool done = false;
  // The bytes of its files as measured, which decide which unit a free worker
  // takes first. Those of an archive and of files handed over unopened are
  // not known before they are read: such a unit counts as the largest.
  uint64_t bytes = 0;
};

// A member of an archive that its reader handed to a free worker.
struct MemberTask {
  QueuedUnit* unit;
  ArchiveMember* member;
};

// A batch holds at most this many files, and only files up to this size; a
// larger file is a batch of its own.
constexpr size_t kBatchFiles = 8;
constexpr uint64_t kBatchFileSize = 64 * 1024;
// Files handed over unopened cost the walk only their names, so their batches
// grow up to this many files: the threads then meet once per 64 files, where
// meeting once per 8 cost the walk more than examining the files cost.
constexpr size_t kUnopenedBatchFiles = 64;
// Files handed over unopened ahead of the listing per thread: two of their
// largest batches.
constexpr size_t kUnopenedAheadPerThread = 2 * kUnopenedBatchFiles;
// Units ahead of the listing per thread, done or not: archives done hold
// only their entries, and may wait behind a large one.
constexpr size_t kUnitsAheadPerThread = 64;

// The address space a worker needs besides its stack: an archive's reader
// (libarchive's buffers, the inflater's), a file's examination, and the
// system's allocator's share, with room to spare.
constexpr size_t kWorkerRoom = size_t{4} << 20;

// Descriptors kept for the standard streams, the run's own files, the folder
// being walked and an archive being extracted.
constexpr size_t kReserved = 16;

// Descriptors the queued batches may hold with `threads` workers: at most
// kFilesAheadPerThread per thread, and within the process's limit, so that a
// file opened by many threads opens as it does by one.
size_t DescriptorsAhead(size_t threads) {
  const size_t wanted = static_cast<size_t>(kFilesAheadPerThread) * threads;
  // A third of what the process may open besides kReserved: the queued
  // batches hold at most that many, the files gathered for the next batch as
  // many folders again, and the workers one file each for at most as many (a
  // batch holds at least one descriptor, and a worker examines one queued
  // batch).
  const size_t allowed = DescriptorsAllowed();
  const size_t fit = allowed > kReserved ? (allowed - kReserved) / 3 : 0;
  return std::clamp<size_t>(fit, 1, wanted);
}

}  // namespace

// Batches handed over and not yet appended, oldest first; every batch before
// next_to_take is taken, and a free worker takes, of those from there on,
// the one of the most bytes (the oldest of them). So the large files start
// first and no worker is left with one at the end while the others wait; the
// writer still appends in walk order. `mutex` guards every field but the
// writer's and those set before the workers start.
struct ExaminationQueue::State {
  State(const ScanSettings& run_settings, const ScanOptions& run_options, ScanOutput& run_output)
      : settings(run_settings), options(run_options), output(run_output), examination(settings) {}

  std::mutex mutex;
  std::condition_variable batch_waiting;  // a worker may take a batch, or end
  std::condition_variable batch_done;     // the oldest batch may be done
  std::deque<std::unique_ptr<QueuedUnit>> batches;
  size_t next_to_take = 0;
  // Members handed over by the workers reading archives, taken before any
  // batch; and the workers waiting for work, which they may be handed to.
  std::deque<MemberTask> member_tasks;
  size_t idle = 0;
  // Batches examined whose look-ups wait for the DATs' catalog.
  std::vector<QueuedUnit*> parked;
  // In every batch not yet appended: the descriptors held, and the files
  // handed over unopened (which hold none until a worker opens them).
  size_t descriptors_queued = 0;
  size_t unopened_queued = 0;
  bool ending = false;
  // The run ends without the entries still queued: workers only close files.
  std::atomic<bool> abandoned{false};
  // A file handed over unopened was larger than a batch holds.
  std::atomic<bool> large_unopened{false};
  // Files handed over unopened that a worker opened and found small.
  std::atomic<size_t> small_unopened{0};
  // Files examined before the DATs' catalog was made, held open for their
  // look-ups: at most kept_ahead, since those handed over unopened hold
  // descriptors the queue does not count; the files after them wait for the
  // catalog to be examined.
  std::atomic<size_t> kept_images{0};

  // Set before the workers start, read-only while they run.
  const ScanSettings& settings;
  const ScanOptions& options;
  // Set once the workers are started; read by the writer only.
  std::vector<std::thread> workers;
  size_t descriptors_ahead = 0;
  size_t kept_ahead = 0;
  size_t unopened_ahead = 0;
  size_t units_ahead = 0;

  // The writer's own (the walk's thread).
  ScanOutput& output;
  // Called before anything is appended or examined here: a failure ends the
  // run before its listing (WaitBeforeListing).
  std::function<Status()> before_listing;
  bool stopped = false;  // a stop signal came: no more entry is appended
  Status status;         // a failure of the run came: nothing more is appended
  // Files handed over unopened, gathered into the next batch without taking
  // the mutex for each; queued before any other file is handed over.
  std::vector<FileToExamine> gathered;
  size_t gathered_folders = 0;  // the folders they hold open
  // The examination of the files examined here, its buffers kept.
  FileExamination examination;
};

namespace {

using State = ExaminationQueue::State;

// Seals the newest batch, so that a worker may take it. REQUIRES: the queue's
// mutex is held.
void SealNewest(State& queue) {
  if (!queue.batches.empty() && !queue.batches.back()->sealed) {
    queue.batches.back()->sealed = true;
    queue.batch_waiting.notify_one();
  }
}

// Hands the files of `batch` from `first` on, handed over unopened, to a
// batch of their own, queued right behind it, that another worker may take
// while this one examines a large file. Both batches take their share of the
// folders and files the queue counts for them.
void SplitBatch(State& queue, QueuedUnit& batch, size_t first) {
  std::unique_ptr<QueuedUnit> rest = std::make_unique<QueuedUnit>();
  rest->files.assign(std::make_move_iterator(batch.files.begin() + static_cast<ptrdiff_t>(first)),
                     std::make_move_iterator(batch.files.end()));
  batch.files.resize(first);
  batch.entries.resize(first);
  size_t folders = 0;
  for (size_t i = 0; i < rest->files.size(); ++i) {
    if (i == 0 || rest->files[i].folder != rest->files[i - 1].folder) ++folders;
  }
  rest->sealed = true;
  rest->bytes = batch.bytes;
  QueuedUnit& queued = *rest;
  std::lock_guard<std::mutex> lock(queue.mutex);
  const auto at =
      std::find_if(queue.batches.begin(), queue.batches.end(),
                   [&](const std::unique_ptr<QueuedUnit>& unit) { return unit.get() == &batch; }) +
      1;
  const size_t position = static_cast<size_t>(at - queue.batches.begin());
  queue.batches.insert(at, std::move(rest));
  queue.next_to_take = std::min(queue.next_to_take, position);
  queued.unopened = std::min(queued.files.size(), batch.unopened);
  batch.unopened -= queued.unopened;
  queued.descriptors = std::min(folders, batch.descriptors);
  batch.descriptors -= queued.descriptors;
  queue.batch_waiting.notify_one();
}

// True while the DATs' catalog is not made: the look-ups wait.
bool CatalogPending(const State& queue) {
  const std::atomic<bool>* ready = queue.settings.dat_catalog_ready;
  return ready && !ready->load(std::memory_order_acquire);
}

// Looks up, once the DATs' catalog is made, the files of `batch` examined
// before (`taken`: what their readings gave). A file that matches no rom
// keeps its entry, which is the one it gets with the catalog; one that
// matches is examined again, its readings taken from before. `i` is the
// file being looked up, for what examining it throws.
void LookUpLater(State& queue, QueuedUnit& batch, FileExamination& examination,
                 std::vector<std::vector<TakenDigests>>& taken, size_t& i) {
  const ScanSettings& settings = queue.settings;
  settings.dat_catalog_ready->wait(false, std::memory_order_acquire);
  std::vector<DatRomRef> matches;
  for (i = 0; i < batch.entries.size(); ++i) {
    if (!batch.entries[i].lookup_pending) continue;
    batch.entries[i].lookup_pending = false;
    if (batch.files[i].examined_image) queue.kept_images.fetch_sub(1, std::memory_order_relaxed);
    bool matched = false;
    for (const TakenDigests& reading : taken[i]) {
      if (!reading.digests) continue;
      FindFileMatches(settings.dat_catalog, *reading.digests, settings.strict, matches);
      matched = matched || !matches.empty();
    }
    if (!matched) {
      batch.files[i].examined_image.Reset();
      continue;
    }
    examination.replay = &taken[i];
    examination.replayed = 0;
    ExamineFile(examination, queue.options, batch.files[i]);
    examination.replay = nullptr;
    batch.entries[i] = std::move(examination.entry);
    examination.entry = RenderedEntry{};
  }
}

// LookUpLater for a parked batch, on a worker.
void LookUpParked(State& queue, QueuedUnit& batch) {
  FileExamination examination(queue.settings);
  size_t i = 0;
  try {
    LookUpLater(queue, batch, examination, batch.readings, i);
  } catch (...) {
    batch.failure = std::current_exception();
    batch.entries.resize(std::min(i, batch.entries.size()));
    batch.files.clear();
  }
  batch.readings.clear();
}

// Examines the files of `batch` into its entries, on a worker; parks it when
// look-ups are left that wait for the DATs' catalog.
void ExamineBatch(State& queue, QueuedUnit& batch) {
  size_t small_unopened = 0;
  size_t i = 0;
  // One examination serves the batch's files in turn, its buffers kept.
  FileExamination examination(queue.settings);
  // The readings of the files examined before the DATs' catalog was made.
  std::vector<std::vector<TakenDigests>> taken;
  bool later = false;
  try {
    batch.entries.resize(batch.files.size());
    for (; i < batch.files.size(); ++i) {
      FileToExamine& file = batch.files[i];
      const bool unopened = file.folder != nullptr;
      if (StopRequested() || queue.abandoned.load(std::memory_order_relaxed)) {
        // Its entry will not be appended: the file is only closed.
        file.Close();
      } else if (unopened && !OpenListedFile(queue.options, file)) {
        // One of the run's outputs, passed over as the walk passes it over.
      } else {
        if (unopened && file.size > kBatchFileSize) {
          queue.large_unopened.store(true, std::memory_order_relaxed);
          // The files behind it need not wait for it.
          if (i + 1 < batch.files.size()) SplitBatch(queue, batch, i + 1);
        } else if (unopened) {
          ++small_unopened;
        }
        bool defer = CatalogPending(queue);
        if (defer && queue.kept_images.load(std::memory_order_relaxed) >= queue.kept_ahead) {
          queue.settings.dat_catalog_ready->wait(false, std::memory_order_acquire);
          defer = false;
        }
        examination.defer_lookups = defer;
        ExamineFile(examination, queue.options, file);
        examination.defer_lookups = false;
        if (file.examined_image) queue.kept_images.fetch_add(1, std::memory_order_relaxed);
        if (examination.entry.lookup_pending) {
          taken.resize(batch.files.size());
          taken[i] = std::move(examination.taken);
          later = true;
        }
        examination.taken.clear();
        batch.entries[i] = std::move(examination.entry);
        examination.entry = RenderedEntry{};
      }
    }
    if (later && CatalogPending(queue)) {
      batch.readings = std::move(taken);
      batch.parked = true;
    } else if (later) {
      LookUpLater(queue, batch, examination, taken, i);
    }
  } catch (...) {
    // Out of memory, say: the run ends at this file, on the writer's thread.
    batch.failure = std::current_exception();
    batch.entries.resize(std::min(i, batch.entries.size()));
    // What the files from it on hold open, this one's too, is closed; those
    // before it keep theirs for their look-ups.
    batch.files.resize(std::min(i, batch.files.size()));
    if (later) {
      batch.readings = std::move(taken);
      batch.parked = CatalogPending(queue);
      if (!batch.parked) LookUpParked(queue, batch);
    }
  }
  queue.small_unopened.fetch_add(small_unopened, std::memory_order_relaxed);
}

// Marks `unit` done, for the writer. An archive holds no descriptor once it
// is done, only its entries: more may join the queue while it waits to be
// appended. REQUIRES: the queue's mutex is not held.
void MarkDone(State& queue, QueuedUnit& unit) {
  std::lock_guard<std::mutex> lock(queue.mutex);
  unit.done = true;
  if (unit.archive) {
    queue.descriptors_queued -= unit.descriptors;
    unit.descriptors = 0;
  }
  queue.batch_done.notify_all();
}

// Takes the entries of the archive of `unit`, its work complete.
void FinishArchiveUnit(QueuedUnit& unit) {
  ArchiveEntries finished = FinishArchive(*unit.archive);
  unit.entries = std::move(finished.entries);
  unit.failure = finished.failure;
  unit.status = std::move(finished.status);
}

// Reads the archive of `unit` on a worker, handing its members to the
// workers that wait for work.
void ReadArchiveUnit(State& queue, QueuedUnit& unit) {
  const MemberHandOver hand_over = [&queue, &unit](ArchiveMember& member) {
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.idle <= queue.member_tasks.size()) return false;
    queue.member_tasks.push_back(MemberTask{&unit, &member});
    queue.batch_waiting.notify_one();
    return true;
  };
  if (ReadArchive(*unit.archive, hand_over)) {
    FinishArchiveUnit(unit);
    MarkDone(queue, unit);
  }
}

// True when a sealed unit is not yet taken (only the newest may be unsealed).
// REQUIRES: the queue's mutex is held.
bool UnitWaiting(State& queue) {
  while (queue.next_to_take < queue.batches.size() && queue.batches[queue.next_to_take]->taken) {
    ++queue.next_to_take;
  }
  return queue.next_to_take < queue.batches.size() && queue.batches[queue.next_to_take]->sealed;
}

// Takes the sealed unit of the most bytes not yet taken, the oldest of them.
// REQUIRES: UnitWaiting; the queue's mutex is held.
QueuedUnit& TakeUnit(State& queue) {
  QueuedUnit* chosen = nullptr;
  for (size_t i = queue.next_to_take; i < queue.batches.size(); ++i) {
    QueuedUnit& unit = *queue.batches[i];
    if (unit.taken || !unit.sealed) continue;
    if (!chosen || unit.bytes > chosen->bytes) chosen = &unit;
  }
  chosen->taken = true;
  return *chosen;
}

// A worker: takes a member handed over, else a unit not yet taken, once it
// is sealed, and renders its entries, until the queue ends.
void WorkOnFiles(State& queue) {
  std::unique_lock<std::mutex> lock(queue.mutex);
  for (;;) {
    if (!queue.parked.empty() && !CatalogPending(queue)) {
      // The catalog is made: the parked batches are looked up and done.
      const std::vector<QueuedUnit*> parked = std::move(queue.parked);
      queue.parked.clear();
      lock.unlock();
      for (QueuedUnit* unit : parked) LookUpParked(queue, *unit);
      lock.lock();
      for (QueuedUnit* unit : parked) unit->done = true;
      queue.batch_done.notify_all();
      continue;
    }
    ++queue.idle;
    const auto work = [&] {
      return queue.ending || !queue.member_tasks.empty() || UnitWaiting(queue);
    };
    if (queue.parked.empty()) {
      queue.batch_waiting.wait(lock, work);
    } else {
      // Nothing tells when the catalog is made: a look now and then.
      constexpr std::chrono::milliseconds kCatalogLook{1};
      queue.batch_waiting.wait_for(lock, kCatalogLook,
                                   [&] { return work() || !CatalogPending(queue); });
    }
    --queue.idle;
    if (!work()) continue;
    if (!queue.member_tasks.empty()) {
      const MemberTask task = queue.member_tasks.front();
      queue.member_tasks.pop_front();
      lock.unlock();
      if (ExamineHandedMember(*task.unit->archive, *task.member)) {
        FinishArchiveUnit(*task.unit);
        MarkDone(queue, *task.unit);
      }
      lock.lock();
      continue;
    }
    if (!UnitWaiting(queue)) return;  // ending, nothing left
    QueuedUnit& batch = TakeUnit(queue);
    lock.unlock();
    if (batch.archive) {
      ReadArchiveUnit(queue, batch);
      lock.lock();
      continue;
    }
    ExamineBatch(queue, batch);
    lock.lock();
    if (batch.parked) {
      queue.parked.push_back(&batch);
      continue;
    }
    batch.done = true;
    queue.batch_done.notify_all();
  }
}

// Ends the run before its listing with `failure`: nothing is appended, and
// the workers only close the files queued.
void EndBeforeListing(State& queue, Status failure) {
  queue.stopped = true;
  queue.status = std::move(failure);
  queue.abandoned.store(true, std::memory_order_relaxed);
}

// Calls what is to come before the listing, once; false when the run ends
// before it. Called by the writer only, without the queue's mutex.
bool ListingMayStart(State& queue) {
  if (queue.before_listing) {
    const std::function<Status()> before = std::move(queue.before_listing);
    queue.before_listing = nullptr;
    Status ready;
    try {
      ready = before();
    } catch (...) {
      // The run ends on what it threw.
      EndBeforeListing(queue, Status::Failure(""));
      throw;
    }
    if (!ready.ok()) EndBeforeListing(queue, std::move(ready));
  }
  return queue.status.ok();
}

// Calls it as soon as the DATs' catalog is made, so that a DAT that could
// not be read ends the walk early.
void ListingMayStartOnceReady(State& queue) {
  if (queue.before_listing && !CatalogPending(queue)) ListingMayStart(queue);
}

// Appends the entries of `unit`, done, to the run's output. Called by the
// writer only, without the queue's mutex.
void AppendUnit(State& queue, QueuedUnit& unit) {
  if (!ListingMayStart(queue)) return;
  // The names given that the archive's members matched count as the walk
  // noting them on one thread, whatever comes out.
  if (unit.archive) NoteMatchedMembers(*unit.archive);
  // After a failure of the run nothing more comes out, as the walk on one
  // thread ends there.
  if (!queue.status.ok()) return;
  for (size_t i = 0; i < unit.entries.size(); ++i) {
    // A stop signal ends the listing before this file, as one thread ends it
    // before the next file; the walk's reports still come out, as it makes
    // them after the stop too.
    if (!queue.stopped && StopRequested()) queue.stopped = true;
    if (queue.stopped && i >= unit.reports) break;
    AppendEntry(queue.output, unit.entries[i]);
  }
  if (!queue.stopped && StopRequested()) queue.stopped = true;
  // A file that could not be examined ends the listing before it, and the
  // run, as on one thread; unless the listing ended before it.
  if (unit.failure && !queue.stopped) {
    queue.stopped = true;
    std::rethrow_exception(unit.failure);
  }
  if (!unit.status.ok()) {
    queue.stopped = true;
    queue.status = std::move(unit.status);
  }
}

// Appends the oldest batch's entries once it is done. REQUIRES: a batch is
// queued; `lock` holds the queue's mutex (released while appending).
void AppendOldest(State& queue, std::unique_lock<std::mutex>& lock) {
  if (queue.batches.size() == 1) SealNewest(queue);  // the writer waits for it
  queue.batch_done.wait(lock, [&] { return queue.batches.front()->done; });
  std::unique_ptr<QueuedUnit> oldest = std::move(queue.batches.front());
  queue.batches.pop_front();
  if (queue.next_to_take > 0) --queue.next_to_take;
  queue.descriptors_queued -= oldest->descriptors;
  queue.unopened_queued -= oldest->unopened;
  lock.unlock();
  AppendUnit(queue, *oldest);
  oldest.reset();
  lock.lock();
}

// True when a batch holding `descriptors` and `unopened` files may not join
// the queue before the oldest batch is appended; an empty queue takes any.
// REQUIRES: the queue's mutex is held.
bool Full(const State& queue, size_t descriptors, size_t unopened) {
  return !queue.batches.empty() &&
         (queue.descriptors_queued + descriptors > queue.descriptors_ahead ||
          queue.unopened_queued + unopened > queue.unopened_ahead ||
          queue.batches.size() >= queue.units_ahead);
}

// Appends finished entries until a batch holding `descriptors` and
// `unopened` files may join the queue: the oldest batch once it is done, or
// none when archives done behind it give back enough. REQUIRES: `lock`
// holds the queue's mutex.
void MakeRoom(State& queue, std::unique_lock<std::mutex>& lock, size_t descriptors,
              size_t unopened) {
  while (Full(queue, descriptors, unopened)) {
    if (queue.batches.size() == 1) SealNewest(queue);  // the writer waits for it
    queue.batch_done.wait(
        lock, [&] { return queue.batches.front()->done || !Full(queue, descriptors, unopened); });
    if (queue.batches.front()->done) AppendOldest(queue, lock);
  }
}

// The size of the next batch of files handed over unopened: as many files as
// each thread has shown to be small by examining them, a power of two from
// kBatchFiles to kUnopenedBatchFiles. A tree of large files keeps batches of
// kBatchFiles until the first of them is opened (then the walk opens files
// itself); a tree of small files has its large batches after a few hundred.
size_t UnopenedBatchFiles(const State& queue) {
  const size_t per_thread =
      queue.small_unopened.load(std::memory_order_relaxed) / queue.workers.size();
  size_t files = kBatchFiles;
  while (files < kUnopenedBatchFiles && files * 2 <= per_thread) files *= 2;
  return files;
}

// Queues `batch`, sealed, after every batch before it. Called by the writer
// only.
void QueueSealed(State& queue, std::unique_ptr<QueuedUnit> batch) {
  batch->sealed = true;
  std::unique_lock<std::mutex> lock(queue.mutex);
  MakeRoom(queue, lock, batch->descriptors, batch->unopened);
  SealNewest(queue);  // files stay in walk order
  queue.descriptors_queued += batch->descriptors;
  queue.unopened_queued += batch->unopened;
  queue.batches.push_back(std::move(batch));
  queue.batch_waiting.notify_one();
}

// Queues the gathered files as one batch.
void QueueGathered(State& queue) {
  if (queue.gathered.empty()) return;
  std::unique_ptr<QueuedUnit> batch = std::make_unique<QueuedUnit>();
  batch->files = std::move(queue.gathered);
  batch->unopened = batch->files.size();
  batch->bytes = std::numeric_limits<uint64_t>::max();
  batch->descriptors = queue.gathered_folders;
  queue.gathered.clear();
  queue.gathered_folders = 0;
  QueueSealed(queue, std::move(batch));
}

// True when `file` is to be handed to the workers: always a large one; a
// small one only while files are ahead of the listing (it must follow them),
// since examining it takes less than handing it over costs.
bool HandOver(State& queue, const FileToExamine& file) {
  if (queue.workers.empty()) return false;
  // Nothing is examined here before the DATs' catalog is made.
  if (file.size > kBatchFileSize || !queue.gathered.empty() || queue.before_listing) return true;
  std::lock_guard<std::mutex> lock(queue.mutex);
  return !queue.batches.empty();
}

// Hands `file` to the workers; first appends finished entries while as many
// files as allowed are ahead.
void QueueFile(State& queue, FileToExamine file) {
  QueueGathered(queue);
  const bool small = file.size <= kBatchFileSize;
  std::unique_lock<std::mutex> lock(queue.mutex);
  MakeRoom(queue, lock, 1, 0);
  if (!small) SealNewest(queue);  // files stay in walk order
  if (queue.batches.empty() || queue.batches.back()->sealed) {
    queue.batches.push_back(std::make_unique<QueuedUnit>());
  }
  QueuedUnit& batch = *queue.batches.back();
  batch.bytes += file.size;
  batch.files.push_back(std::move(file));
  ++batch.descriptors;
  ++queue.descriptors_queued;
  if (!small || batch.files.size() >= kBatchFiles) SealNewest(queue);
}

}  // namespace

int DefaultThreadCount() { return std::min(ProcessorsAvailable(), kMaximumThreads); }

size_t DescriptorsInFlight(int threads) {
  if (threads <= 1) return 0;
  return kReserved + 3 * DescriptorsAhead(static_cast<size_t>(threads));
}

std::thread StartSystemThread(std::function<void()> work) { return std::thread(std::move(work)); }

ExaminationQueue::ExaminationQueue(const ScanSettings& settings, const ScanOptions& options,
                                   ScanOutput& output, int threads, StartThread start_thread)
    : state_(std::make_unique<State>(settings, options, output)) {
  if (threads <= 1) return;
  State& queue = *state_;
  queue.workers.reserve(static_cast<size_t>(threads));
  // Each worker started leaves room beside its stack for what it reads with
  // (an archive's reader and its buffers): under a limit on the address space
  // the stacks would take it all, and a worker would find none.
  std::vector<AddressSpaceReserve> rooms;
  rooms.reserve(static_cast<size_t>(threads));
  for (int i = 0; i < threads; ++i) {
    AddressSpaceReserve room = ReserveAddressSpace(kWorkerRoom);
    if (!room) break;
    try {
      queue.workers.push_back(start_thread([&queue] { WorkOnFiles(queue); }));
    } catch (const std::exception&) {
      // The system makes no more threads: the walk's thread and those made
      // examine every file all the same.
      break;
    }
    rooms.push_back(std::move(room));
  }
  // The queue holds files ahead for the workers made (which never read these).
  if (queue.workers.empty()) return;
  queue.descriptors_ahead = DescriptorsAhead(queue.workers.size());
  // Within the descriptors kept for the workers, who hold one file each.
  queue.kept_ahead = std::max<size_t>(queue.descriptors_ahead / 2, 1);
  queue.unopened_ahead = kUnopenedAheadPerThread * queue.workers.size();
  queue.units_ahead = kUnitsAheadPerThread * queue.workers.size();
}

ExaminationQueue::~ExaminationQueue() {
  State& queue = *state_;
  if (queue.workers.empty()) return;
  // After an exception on the walk's thread the files handed over before it
  // are listed, as with one thread; what another failure keeps from the
  // listing is only closed.
  try {
    AppendQueued();
  } catch (...) {
    // The run ends on the exception already on its way.
  }
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.abandoned.store(true, std::memory_order_relaxed);
    for (std::unique_ptr<QueuedUnit>& batch : queue.batches) batch->sealed = true;
    queue.ending = true;
  }
  queue.batch_waiting.notify_all();
  for (std::thread& worker : queue.workers) worker.join();
}

void ExaminationQueue::Examine(FileToExamine file) {
  State& queue = *state_;
  ListingMayStartOnceReady(queue);
  if (!queue.status.ok()) return;  // the file is only closed
  if (HandOver(queue, file)) {
    QueueFile(queue, std::move(file));
    return;
  }
  if (!ListingMayStart(queue)) return;
  ExamineFile(queue.examination, queue.options, file);
  AppendEntry(queue.output, queue.examination.entry);
}

bool ExaminationQueue::ExamineUnopened(const std::shared_ptr<const Folder>& folder,
                                       DirectoryEntry& entry, const std::string& path,
                                       const std::string& listed_name) {
  State& queue = *state_;
  if (queue.workers.empty() || queue.large_unopened.load(std::memory_order_relaxed)) return false;
  ListingMayStartOnceReady(queue);
  if (!queue.status.ok()) return true;  // passed over
  FileToExamine file;
  file.path = path;
  file.folder = folder;
  file.entry = std::move(entry);
  file.listed_name = listed_name;
  if (queue.gathered.empty() || queue.gathered.back().folder != file.folder) {
    ++queue.gathered_folders;
  }
  queue.gathered.push_back(std::move(file));
  // The folders the gathered files hold open are counted once they are queued.
  if (queue.gathered.size() >= UnopenedBatchFiles(queue) ||
      queue.gathered_folders >= std::min(kBatchFiles, queue.descriptors_ahead)) {
    QueueGathered(queue);
  }
  return true;
}

void ExaminationQueue::ExamineArchive(ArchiveToExamine archive) {
  State& queue = *state_;
  std::unique_ptr<QueuedUnit> unit = std::make_unique<QueuedUnit>();
  unit->archive = std::make_unique<ArchiveWork>(std::move(archive), queue.settings, queue.options,
                                                queue.abandoned);
  unit->reports = 1;
  unit->descriptors = kArchiveDescriptors;
  unit->bytes = std::numeric_limits<uint64_t>::max();
  if (queue.workers.empty()) {
    if (!ListingMayStart(queue)) return;
    // Read here, each member examined as it comes.
    if (ReadArchive(*unit->archive, [](ArchiveMember&) { return false; })) {
      FinishArchiveUnit(*unit);
    }
    AppendUnit(queue, *unit);
    return;
  }
  QueueGathered(queue);
  QueueSealed(queue, std::move(unit));
}

void ExaminationQueue::Report(RenderedEntry report) {
  State& queue = *state_;
  if (queue.workers.empty()) {
    if (ListingMayStart(queue)) AppendEntry(queue.output, report);
    return;
  }
  QueueGathered(queue);
  std::unique_ptr<QueuedUnit> batch = std::make_unique<QueuedUnit>();
  batch->entries.push_back(std::move(report));
  batch->reports = 1;
  batch->taken = true;
  batch->done = true;
  QueueSealed(queue, std::move(batch));
}

void ExaminationQueue::WaitBeforeListing(std::function<Status()> before) {
  state_->before_listing = std::move(before);
}

const Status& ExaminationQueue::status() const { return state_->status; }

void ExaminationQueue::AppendQueued() {
  State& queue = *state_;
  if (queue.workers.empty()) return;
  QueueGathered(queue);
  std::unique_lock<std::mutex> lock(queue.mutex);
  SealNewest(queue);
  while (!queue.batches.empty()) AppendOldest(queue, lock);
}

}  // namespace vorn

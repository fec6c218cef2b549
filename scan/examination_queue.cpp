#include "scan/examination_queue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "listing/listing_output.h"
#include "platform/descriptor_limit.h"
#include "platform/folder.h"
#include "platform/processor_count.h"
#include "platform/stop_signal.h"

namespace vorn {

namespace {

// Files handed over together, and their entries once a worker rendered them.
// Small files go in batches: a file of a few KiB takes a few microseconds to
// examine, less than handing it to another thread costs, so a worker takes
// several at once and the threads meet once per batch, not once per file.
struct QueuedBatch {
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
  bool sealed = false;  // no file is added any more: a worker may take it
  bool done = false;
};

// Batches handed over and not yet appended, oldest first; the workers take
// them from next_to_take on. `mutex` guards every field but the writer's.
struct ExaminationQueue {
  std::mutex mutex;
  std::condition_variable batch_waiting;  // a worker may take a batch, or end
  std::condition_variable batch_done;     // the oldest batch may be done
  std::deque<std::unique_ptr<QueuedBatch>> batches;
  size_t next_to_take = 0;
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

  // Set by StartWorkers, read-only while the workers run.
  ScanContext* run = nullptr;
  const ScanOptions* options = nullptr;
  size_t descriptors_ahead = 0;
  size_t unopened_ahead = 0;
  std::vector<std::thread> workers;

  // The writer's own (the walk's thread).
  bool stopped = false;  // a stop signal came: nothing more is appended
  // Files handed over unopened, gathered into the next batch without taking
  // the mutex for each; queued before any other file is handed over.
  std::vector<FileToExamine> gathered;
  size_t gathered_folders = 0;  // the folders they hold open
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

ExaminationQueue& Queue() {
  static ExaminationQueue queue;
  return queue;
}

// A worker's own context: the run's switches and database, none of its files.
ScanContext WorkerContext(const ScanContext& run) {
  ScanContext context;
  context.two_line = run.two_line;
  context.want_checksum = run.want_checksum;
  // Read only by position (LookupChecksum), so that every worker can share it.
  context.database_file = run.database_file;
  context.database_size = run.database_size;
  context.for_listing_file = run.listing_file.open() || run.for_listing_file;
  context.for_comparison_file = run.comparison_file.open() || run.for_comparison_file;
  return context;
}

// Seals the newest batch, so that a worker may take it. REQUIRES: the queue's
// mutex is held.
void SealNewest(ExaminationQueue& queue) {
  if (!queue.batches.empty() && !queue.batches.back()->sealed) {
    queue.batches.back()->sealed = true;
    queue.batch_waiting.notify_one();
  }
}

// Closes a queued file that is not examined.
void CloseQueuedFile(FileToExamine& file) {
  if (file.descriptor >= 0) CloseFile(file.descriptor);
  file.descriptor = -1;
  file.folder.reset();
}

// A worker: takes the oldest batch not yet taken, once it is sealed, and
// renders its entries with its own `context`, until the queue ends.
void WorkOnFiles(ExaminationQueue& queue, ScanContext context) {
  std::unique_lock<std::mutex> lock(queue.mutex);
  for (;;) {
    queue.batch_waiting.wait(lock, [&] {
      return queue.ending || (queue.next_to_take < queue.batches.size() &&
                              queue.batches[queue.next_to_take]->sealed);
    });
    if (queue.next_to_take >= queue.batches.size() || !queue.batches[queue.next_to_take]->sealed) {
      return;  // ending, nothing left
    }
    QueuedBatch& batch = *queue.batches[queue.next_to_take++];
    lock.unlock();
    size_t small_unopened = 0;
    size_t i = 0;
    try {
      batch.entries.resize(batch.files.size());
      for (; i < batch.files.size(); ++i) {
        FileToExamine& file = batch.files[i];
        const bool unopened = file.folder != nullptr;
        if (StopRequested() || queue.abandoned.load(std::memory_order_relaxed)) {
          // Its entry will not be appended: the file is only closed.
          CloseQueuedFile(file);
        } else if (unopened && !OpenListedFile(*queue.options, file)) {
          // Passed over, as the walk passes it over: no entry.
        } else {
          if (unopened && file.size > kBatchFileSize) {
            queue.large_unopened.store(true, std::memory_order_relaxed);
          } else if (unopened) {
            ++small_unopened;
          }
          RenderFileEntry(context, *queue.options, file);
          std::swap(batch.entries[i], context.entry);
          context.entry = RenderedEntry{};
        }
      }
    } catch (...) {
      // Out of memory, say: the run ends at this file, on the writer's thread.
      batch.failure = std::current_exception();
      batch.entries.resize(std::min(i, batch.entries.size()));
      context.entry = RenderedEntry{};
      if (context.current_image != nullptr) std::fclose(context.current_image);
      context.current_image = nullptr;
      for (size_t rest = i + 1; rest < batch.files.size(); ++rest) {
        CloseQueuedFile(batch.files[rest]);
      }
    }
    queue.small_unopened.fetch_add(small_unopened, std::memory_order_relaxed);
    lock.lock();
    batch.done = true;
    queue.batch_done.notify_all();
  }
}

// Appends the oldest batch's entries once it is done. REQUIRES: a batch is
// queued; `lock` holds the queue's mutex (released while appending).
void AppendOldest(ExaminationQueue& queue, std::unique_lock<std::mutex>& lock) {
  if (queue.batches.size() == 1) SealNewest(queue);  // the writer waits for it
  queue.batch_done.wait(lock, [&] { return queue.batches.front()->done; });
  std::unique_ptr<QueuedBatch> oldest = std::move(queue.batches.front());
  queue.batches.pop_front();
  --queue.next_to_take;
  queue.descriptors_queued -= oldest->descriptors;
  queue.unopened_queued -= oldest->unopened;
  lock.unlock();
  ScanContext& run = *queue.run;
  for (RenderedEntry& entry : oldest->entries) {
    // A stop signal ends the listing before this file, as one thread ends it
    // before the next file.
    if (!queue.stopped && StopRequested()) queue.stopped = true;
    if (queue.stopped) break;
    std::swap(run.entry, entry);
    AppendEntry(run);
  }
  if (!queue.stopped && StopRequested()) queue.stopped = true;
  // A file that could not be examined ends the listing before it, and the
  // run, as on one thread; unless the listing ended before it.
  if (oldest->failure && !queue.stopped) {
    queue.stopped = true;
    std::rethrow_exception(oldest->failure);
  }
  oldest.reset();
  lock.lock();
}

// True when a batch holding `descriptors` and `unopened` files may not join
// the queue before the oldest batch is appended; an empty queue takes any.
// REQUIRES: the queue's mutex is held.
bool Full(const ExaminationQueue& queue, size_t descriptors, size_t unopened) {
  return !queue.batches.empty() &&
         (queue.descriptors_queued + descriptors > queue.descriptors_ahead ||
          queue.unopened_queued + unopened > queue.unopened_ahead);
}

// The size of the next batch of files handed over unopened: as many files as
// each thread has shown to be small by examining them, a power of two from
// kBatchFiles to kUnopenedBatchFiles. A tree of large files keeps batches of
// kBatchFiles until the first of them is opened (then the walk opens files
// itself); a tree of small files has its large batches after a few hundred.
size_t UnopenedBatchFiles(const ExaminationQueue& queue) {
  const size_t per_thread =
      queue.small_unopened.load(std::memory_order_relaxed) / queue.workers.size();
  size_t files = kBatchFiles;
  while (files < kUnopenedBatchFiles && files * 2 <= per_thread) files *= 2;
  return files;
}

// Queues the gathered files as one sealed batch, after every batch before it.
// Called by the writer only.
void QueueGathered(ExaminationQueue& queue) {
  if (queue.gathered.empty()) return;
  std::unique_ptr<QueuedBatch> batch = std::make_unique<QueuedBatch>();
  batch->files = std::move(queue.gathered);
  batch->unopened = batch->files.size();
  batch->descriptors = queue.gathered_folders;
  queue.gathered.clear();
  queue.gathered_folders = 0;
  batch->sealed = true;
  std::unique_lock<std::mutex> lock(queue.mutex);
  while (Full(queue, batch->descriptors, batch->unopened)) AppendOldest(queue, lock);
  SealNewest(queue);  // files stay in walk order
  queue.descriptors_queued += batch->descriptors;
  queue.unopened_queued += batch->unopened;
  queue.batches.push_back(std::move(batch));
  queue.batch_waiting.notify_one();
}

// Descriptors the queued batches may hold with `threads` workers: at most
// kFilesAheadPerThread per thread, and within the process's limit, so that a
// file opened by many threads opens as it does by one.
size_t DescriptorsAhead(int threads) {
  const size_t wanted = static_cast<size_t>(kFilesAheadPerThread) * static_cast<size_t>(threads);
  // A third of what the process may open besides the standard streams, the
  // run's own files, the folder being walked and an archive being extracted:
  // the queued batches hold at most that many, the files gathered for the
  // next batch as many folders again, and the workers one file each for at
  // most as many (a batch holds at least one descriptor, and a worker
  // examines one queued batch).
  constexpr size_t kReserved = 16;
  const size_t allowed = DescriptorsAllowed();
  const size_t fit = allowed > kReserved ? (allowed - kReserved) / 3 : 0;
  return std::clamp<size_t>(fit, 1, wanted);
}

}  // namespace

int DefaultThreadCount() { return std::min(ProcessorsAvailable(), kMaximumThreads); }

void StartWorkers(ScanContext& context, const ScanOptions& options, int threads) {
  ExaminationQueue& queue = Queue();
  if (threads <= 1 || !queue.workers.empty()) return;
  queue.run = &context;
  queue.options = &options;
  queue.descriptors_ahead = DescriptorsAhead(threads);
  queue.unopened_ahead = kUnopenedAheadPerThread * static_cast<size_t>(threads);
  queue.ending = false;
  queue.stopped = false;
  queue.large_unopened.store(false, std::memory_order_relaxed);
  queue.small_unopened.store(0, std::memory_order_relaxed);
  for (int i = 0; i < threads; ++i) {
    queue.workers.emplace_back(WorkOnFiles, std::ref(queue), WorkerContext(context));
  }
}

bool HandOver(const FileToExamine& file) {
  ExaminationQueue& queue = Queue();
  if (queue.workers.empty()) return false;
  if (file.size > kBatchFileSize || !queue.gathered.empty()) return true;
  std::lock_guard<std::mutex> lock(queue.mutex);
  return !queue.batches.empty();
}

bool HandOverUnopened() {
  ExaminationQueue& queue = Queue();
  return !queue.workers.empty() && !queue.large_unopened.load(std::memory_order_relaxed);
}

void QueueUnopenedFile(FileToExamine file) {
  ExaminationQueue& queue = Queue();
  if (queue.gathered.empty() || queue.gathered.back().folder != file.folder) {
    ++queue.gathered_folders;
  }
  queue.gathered.push_back(std::move(file));
  // The folders the gathered files hold open are counted once they are queued.
  if (queue.gathered.size() >= UnopenedBatchFiles(queue) ||
      queue.gathered_folders >= std::min(kBatchFiles, queue.descriptors_ahead)) {
    QueueGathered(queue);
  }
}

void QueueFile(FileToExamine file) {
  ExaminationQueue& queue = Queue();
  QueueGathered(queue);
  const bool small = file.size <= kBatchFileSize;
  std::unique_lock<std::mutex> lock(queue.mutex);
  while (Full(queue, 1, 0)) AppendOldest(queue, lock);
  if (!small) SealNewest(queue);  // files stay in walk order
  if (queue.batches.empty() || queue.batches.back()->sealed) {
    queue.batches.push_back(std::make_unique<QueuedBatch>());
  }
  QueuedBatch& batch = *queue.batches.back();
  batch.files.push_back(std::move(file));
  ++batch.descriptors;
  ++queue.descriptors_queued;
  if (!small || batch.files.size() >= kBatchFiles) SealNewest(queue);
}

void AppendFinishedEntries() {
  ExaminationQueue& queue = Queue();
  if (queue.workers.empty()) return;
  QueueGathered(queue);
  std::unique_lock<std::mutex> lock(queue.mutex);
  SealNewest(queue);
  while (!queue.batches.empty()) AppendOldest(queue, lock);
}

void StopWorkers() {
  AppendFinishedEntries();
  EndWorkers();
}

void EndWorkers() noexcept {
  ExaminationQueue& queue = Queue();
  if (queue.workers.empty()) return;
  // After an exception on the walk's thread the files handed over before it
  // are listed, as with one thread; what another failure keeps from the
  // listing is only closed.
  try {
    AppendFinishedEntries();
  } catch (...) {
    // The run ends on the exception already on its way.
  }
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.abandoned.store(true, std::memory_order_relaxed);
    for (std::unique_ptr<QueuedBatch>& batch : queue.batches) batch->sealed = true;
    queue.ending = true;
  }
  queue.batch_waiting.notify_all();
  for (std::thread& worker : queue.workers) worker.join();
  queue.workers.clear();
  queue.batches.clear();
  queue.next_to_take = 0;
  queue.descriptors_queued = 0;
  queue.unopened_queued = 0;
  queue.abandoned.store(false, std::memory_order_relaxed);
  queue.gathered.clear();
  queue.gathered_folders = 0;
}

}  // namespace vorn

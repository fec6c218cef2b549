#include "scan/examination_queue.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "listing/listing_output.h"
#include "platform/folder.h"
#include "platform/processor_count.h"
#include "platform/stop_signal.h"

namespace vorn {

namespace {

// A file handed over, and its entry once a worker rendered it.
struct QueuedFile {
  FileToExamine file;
  RenderedEntry entry;
  bool done = false;
};

// Files handed over and not yet appended, oldest first; the workers take
// them from next_to_take on. `mutex` guards every field but the writer's.
struct ExaminationQueue {
  std::mutex mutex;
  std::condition_variable file_waiting;  // a worker may take a file, or end
  std::condition_variable file_done;     // the oldest file may be done
  std::deque<std::unique_ptr<QueuedFile>> files;
  size_t next_to_take = 0;
  bool ending = false;

  // Set by StartWorkers, read-only while the workers run.
  ScanContext* run = nullptr;
  const ScanOptions* options = nullptr;
  size_t files_ahead = 0;
  std::vector<std::thread> workers;

  // The writer's own (the walk's thread).
  bool stopped = false;  // a stop signal came: nothing more is appended
};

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

// A worker: takes the oldest file not yet taken, renders its entry with its
// own `context`, until the queue ends.
void WorkOnFiles(ExaminationQueue& queue, ScanContext context) {
  std::unique_lock<std::mutex> lock(queue.mutex);
  for (;;) {
    queue.file_waiting.wait(lock, [&] { return queue.ending || queue.next_to_take < queue.files.size(); });
    if (queue.next_to_take >= queue.files.size()) return;  // ending, nothing left
    QueuedFile& queued = *queue.files[queue.next_to_take++];
    lock.unlock();
    if (StopRequested()) {
      // Its entry will not be appended: the file is only closed.
      if (queued.file.descriptor >= 0) CloseFile(queued.file.descriptor);
    } else {
      RenderFileEntry(context, *queue.options, queued.file);
      std::swap(queued.entry, context.entry);
    }
    lock.lock();
    queued.done = true;
    queue.file_done.notify_all();
  }
}

// Appends the oldest file's entry once it is done. REQUIRES: a file is
// queued; `lock` holds the queue's mutex (released while appending).
void AppendOldest(ExaminationQueue& queue, std::unique_lock<std::mutex>& lock) {
  queue.file_done.wait(lock, [&] { return queue.files.front()->done; });
  std::unique_ptr<QueuedFile> oldest = std::move(queue.files.front());
  queue.files.pop_front();
  --queue.next_to_take;
  lock.unlock();
  // A stop signal ends the listing before this file, as one thread ends it
  // before the next file.
  if (!queue.stopped && StopRequested()) queue.stopped = true;
  if (!queue.stopped) {
    ScanContext& run = *queue.run;
    std::swap(run.entry, oldest->entry);
    AppendEntry(run);
  }
  oldest.reset();
  lock.lock();
}

}  // namespace

int DefaultThreadCount() { return std::min(ProcessorsAvailable(), kMaximumThreads); }

void StartWorkers(ScanContext& context, const ScanOptions& options, int threads) {
  ExaminationQueue& queue = Queue();
  if (threads <= 1 || !queue.workers.empty()) return;
  queue.run = &context;
  queue.options = &options;
  queue.files_ahead = static_cast<size_t>(kFilesAheadPerThread) * static_cast<size_t>(threads);
  queue.ending = false;
  queue.stopped = false;
  for (int i = 0; i < threads; ++i) {
    queue.workers.emplace_back(WorkOnFiles, std::ref(queue), WorkerContext(context));
  }
}

bool WorkersRunning() { return !Queue().workers.empty(); }

void QueueFile(FileToExamine file) {
  ExaminationQueue& queue = Queue();
  auto queued = std::make_unique<QueuedFile>();
  queued->file = std::move(file);
  std::unique_lock<std::mutex> lock(queue.mutex);
  while (queue.files.size() >= queue.files_ahead) AppendOldest(queue, lock);
  queue.files.push_back(std::move(queued));
  queue.file_waiting.notify_one();
}

void AppendFinishedEntries() {
  ExaminationQueue& queue = Queue();
  if (queue.workers.empty()) return;
  std::unique_lock<std::mutex> lock(queue.mutex);
  while (!queue.files.empty()) AppendOldest(queue, lock);
}

void StopWorkers() {
  ExaminationQueue& queue = Queue();
  if (queue.workers.empty()) return;
  AppendFinishedEntries();
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.ending = true;
  }
  queue.file_waiting.notify_all();
  for (std::thread& worker : queue.workers) worker.join();
  queue.workers.clear();
}

}  // namespace vorn

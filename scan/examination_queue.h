// The examination of a run's files, ahead of the listing, on worker threads.
// The walk hands each file over in walk order; each worker takes the unit of
// work not yet taken of the most bytes (the oldest of them; an archive, and
// files handed over unopened, count as the largest) and renders its entries
// with an examination of its own; the one writer (the walk's thread) appends the finished entries
// strictly in walk order to the run's output (listing/scan_output.h), and
// with them, in their place, what the walk itself reports (Report). So the
// order of the listing holds by construction: nothing the run prints is
// written past the queue.
//
// A unit of work yields its entries in order: a batch of files (one large
// file, or several small ones), a report of the walk's, or a whole archive
// (scan/archive_unit.h), which the worker that takes it reads while its
// members are examined as they come, by that worker or by one that is free.
//
// The files ahead of the listing hold at most kFilesAheadPerThread times the
// thread count of descriptors (each file's own, or the folder a file handed
// over unopened is opened in), fewer when the process may not open that
// many, and at most two batches per thread of small files handed over
// unopened; each holds its rendered entry, never its image. An archive
// holds kArchiveDescriptors, and its members in flight their share of the
// run's memory budget. With one thread there are no workers: each file, and
// each archive, is examined and appended as it is handed over, on the walk's
// thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "listing/file_examination.h"
#include "listing/scan_output.h"
#include "listing/scan_settings.h"
#include "platform/folder.h"
#include "platform/platform.h"
#include "platform/status.h"
#include "scan/archive_unit.h"
#include "scan/listed_file.h"
#include "scan/scan_options.h"

namespace vorn {

// Files ahead of the listing per thread: enough that one image far larger
// than those behind it (a 64 MiB Nintendo 64 image among 1 MiB ones) keeps
// the other threads busy while it holds the listing, that the large images
// further on are found, and taken first, before the threads run out of
// others, and that small files, handed over in batches, give every thread
// two batches.
inline constexpr int kFilesAheadPerThread = 64;

// The threads a scan uses unless -threads= says: the processors the process
// may run on, at most kMaximumThreads.
int DefaultThreadCount();

// The most descriptors a scan on `threads` threads holds open at once: what
// the process is to have room for before it starts a thread
// (platform/descriptor_limit.h).
size_t DescriptorsInFlight(int threads);

// Starts a thread running `work`. The system's start throws std::system_error
// when the system will not make the thread (no room for its stack in the
// address space, no more threads allowed); tests put one in its place that
// fails when they choose.
using StartThread = std::thread (*)(std::function<void()> work);
std::thread StartSystemThread(std::function<void()> work);

class ExaminationQueue {
 public:
  // Starts `threads` workers (none for 1), each by `start_thread`, that
  // examine with `settings` and `options` and whose entries go to `output`;
  // all three outlive the queue. A worker that cannot be started is done
  // without: the run goes on with those that could be, or with none, as with
  // one thread, and lists the same.
  ExaminationQueue(const ScanSettings& settings, const ScanOptions& options, ScanOutput& output,
                   int threads, StartThread start_thread = StartSystemThread);
  // Ends the workers on every way out of the walk, an exception's too:
  // appends what AppendQueued appends, unless a file that could not be
  // examined ended the listing (what is queued after it is only closed), and
  // throws nothing.
  ~ExaminationQueue();
  ExaminationQueue(const ExaminationQueue&) = delete;
  ExaminationQueue& operator=(const ExaminationQueue&) = delete;

  // Examines `file` (opened by the walk, or to be opened by its path): on a
  // worker, or here when examining it takes less than handing it over costs
  // (a small file with nothing ahead of it); its entry joins the listing in
  // walk order.
  void Examine(FileToExamine file);

  // Hands a file the walk listed in `folder` to the workers unopened (see
  // FileToExamine::folder). False, and nothing done, while files are to be
  // opened on the walk's thread: with one thread, or once a file handed over
  // unopened turned out larger than the worker batches hold.
  bool ExamineUnopened(const std::shared_ptr<const Folder>& folder, DirectoryEntry& entry,
                       const std::string& path, const std::string& listed_name);

  // Hands over an archive, read by a worker (or here, with one thread): its
  // report, then its members' entries, join the listing in walk order.
  void ExamineArchive(ArchiveToExamine archive);

  // What the walk itself reports (a folder it cannot read), appended after
  // the entries of every file handed over before it, and also after a stop
  // signal.
  void Report(RenderedEntry report);

  // Has `before` called, on the walk's thread, before any entry is appended
  // or any file examined there (the DATs' catalog is made meanwhile, see
  // scan/dat_loading.h; files are handed to the workers, who wait for it
  // only to look them up): its failure ends the run before the listing, as
  // status(), and the walk passes every file over from then on.
  void WaitBeforeListing(std::function<Status()> before);

  // The failure of the run that ended the listing (a slot of the scratch
  // folder that could not be emptied after its archive's entries, or what
  // WaitBeforeListing called): nothing is appended after it. Ok while there
  // is none.
  const Status& status() const;

  // Waits for every file handed over and appends their entries in order:
  // what the walk does after it (reading an archive into the scratch folder,
  // emptying that folder) comes after them. After a stop signal
  // (platform/stop_signal.h) no further entry is appended: the listing ends
  // at a file boundary, as with one thread. What examining a file threw on a
  // worker (std::bad_alloc) is thrown here, by this and by every function
  // that appends entries, once the entries before that file are appended, as
  // the file's examination throws with one thread.
  void AppendQueued();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace vorn

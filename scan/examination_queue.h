// The worker threads that examine the next files ahead of the listing. The
// walk hands each file over in walk order (QueueFile); each worker takes the
// oldest file not yet taken and renders its entry with a context of its own;
// the walk's thread, the one writer, appends the finished entries strictly in
// walk order. The files ahead of the listing hold at most kFilesAheadPerThread
// times the thread count of descriptors (each file's own, or the folder a file
// handed over unopened is opened in), fewer when the process may not open that
// many, and at most two batches per thread of small files handed over
// unopened; each holds its rendered entry, never its image. With one thread
// there are no workers: the walk examines each file itself, as ExamineFile
// does then.
#pragma once

#include "listing/scan_context.h"
#include "scan/dispatch.h"
#include "scan/scan_options.h"

namespace vorn {

// The threads a scan uses unless -threads= says: the processors the process
// may run on, at most kMaximumThreads.
inline constexpr int kMaximumThreads = 16;
// Files ahead of the listing per thread: enough that one image far larger
// than those behind it (a 64 MiB Nintendo 64 image among 1 MiB ones) keeps
// the other threads busy while it holds the listing, and that small files,
// handed over in batches, give every thread two batches.
inline constexpr int kFilesAheadPerThread = 16;
int DefaultThreadCount();

// Starts `threads` workers (none for 1) for the run's `context`, whose
// settings and files (open by now) they use; `context` and `options` outlive
// them.
void StartWorkers(ScanContext& context, const ScanOptions& options, int threads);

// True when `file` is to be handed to the workers: always a large one; a
// small one only while files are ahead of the listing (it must follow them),
// since examining it takes less than handing it over costs.
bool HandOver(const FileToExamine& file);
// True while the walk hands small files over unopened (FileToExamine::folder):
// with the workers running, until one such file turned out larger than a
// batch holds (then files of that size are likely to follow, each better
// handed over on its own).
bool HandOverUnopened();

// Hands `file`, handed over unopened, to the workers in a batch of its kind.
void QueueUnopenedFile(FileToExamine file);

// Hands `file` to the workers; first appends finished entries while as many
// files as allowed are ahead.
void QueueFile(FileToExamine file);

// Waits for every file handed over and appends their entries in order: what
// the walk prints itself, and what it does to the scratch folder, comes after
// them. After a stop signal (platform/stop_signal.h) no further entry is
// appended: the listing ends at a file boundary, as with one thread. What
// examining a file threw on a worker (std::bad_alloc) is thrown here, by this
// and by every function that appends entries, once the entries before that
// file are appended, as the file's examination throws with one thread.
void AppendFinishedEntries();

// AppendFinishedEntries, then EndWorkers.
void StopWorkers();

// Ends the workers on every way out of the walk, an exception's too: appends
// what AppendFinishedEntries appends, unless a file that could not be
// examined ended the listing (what is queued after it is only closed), and
// throws nothing. A later StartWorkers starts afresh.
void EndWorkers() noexcept;

}  // namespace vorn

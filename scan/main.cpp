// vornscan: lists the cartridge images of a directory tree.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "listing/scan_context.h"
#include "listing/scan_files.h"
#include "platform/platform.h"
#include "platform/standard_streams.h"
#include "platform/stop_signal.h"
#include "scan/archive_expansion.h"
#include "scan/examination_queue.h"
#include "scan/options.h"
#include "scan/scan_options.h"
#include "scan/screens.h"
#include "scan/summary.h"
#include "scan/walk.h"

namespace vorn {
namespace {

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Closes the run's files; a listing or comparison file that did not get all
// its bytes turns a successful run into a failed one.
int CloseFilesAndEnd(ScanContext& context, int exit_status) {
  std::string message;
  if (!CloseScanFiles(context, message)) {
    Print(message);
    exit_status = 1;
  }
  return exit_status;
}

// Ends the worker threads on every way out of the walk, an exception's too
// (out of memory on a worker or on the walk's thread). StopWorkers, which
// may throw what a worker threw, is called on the way out without one.
struct WorkerThreads {
  WorkerThreads(ScanContext& context, const ScanOptions& options) {
    StartWorkers(context, options, options.threads > 0 ? options.threads : DefaultThreadCount());
  }
  ~WorkerThreads() { EndWorkers(); }
};

int RunScan(const std::vector<std::string>& arguments) {
  ScanContext context;
  ScanOptions options;
  options.temp_directory = DefaultTempDirectory();

  OptionOutcome outcome =
      ProcessOptionList(AssembleOptionList(EnvironmentEntries(), arguments), context, options);
  if (!outcome.end_run) outcome = FinishOptionList(context, options);
  if (outcome.end_run) {
    ShowScreen(outcome.screen, outcome.wait_for_key);
    Print(outcome.message);
    return CloseFilesAndEnd(context, outcome.exit_status);
  }

  if (options.any_archive) {
    ScratchPreparation scratch = PrepareScratchDirectory(options);
    if (!scratch.ready) {
      Print(scratch.message);
      return CloseFilesAndEnd(context, 1);
    }
  }
  // A stop signal ends the walk at a file boundary; what was examined up to
  // there is summed up and written out whole. A scan directory that cannot be
  // read ends the run (its message printed).
  bool walked = false;
  {
    WorkerThreads workers(context, options);
    walked = WalkScanDirectory(context, options);
    StopWorkers();
  }
  if (!walked) return CloseFilesAndEnd(context, 1);
  if (!ScratchFailure().empty()) {
    Print(ScratchFailure());
    return CloseFilesAndEnd(context, 1);
  }
  if (options.print_summary) PrintSummary(context);
  return CloseFilesAndEnd(context, 0);
}

}  // namespace
}  // namespace vorn

int main(int argc, char** argv) {
  // Before anything is opened: a closed standard stream gets /dev/null, so no
  // file of the run can take its place.
  vorn::GuardStandardStreams();
  vorn::HandleSignals(vorn::StopPolicy::kAtFileBoundary);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  int exit_status = 1;
  try {
    exit_status = vorn::RunScan(arguments);
  } catch (const std::bad_alloc&) {
    std::fputs("out of memory\n", stdout);
  }
  // The one clean-up of the scratch directory, on every way out of the run.
  vorn::FinishScratchDirectory();
  if (vorn::StopRequested()) {
    std::fflush(stdout);
    vorn::EndByStopSignal();
  }
  return vorn::EndWithStandardOutput(exit_status);
}

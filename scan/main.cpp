// vornscan: lists the cartridge images of a directory tree.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "listing/scan_files.h"
#include "listing/scan_output.h"
#include "listing/scan_settings.h"
#include "platform/platform.h"
#include "platform/standard_streams.h"
#include "platform/status.h"
#include "platform/stop_signal.h"
#include "scan/archive_expansion.h"
#include "scan/examination_queue.h"
#include "scan/options.h"
#include "scan/screens.h"
#include "scan/summary.h"
#include "scan/walk.h"

namespace vorn {
namespace {

// The walk, on the threads the options ask for, and the summary. A stop
// signal ends the walk at a file boundary; what was examined up to there is
// summed up and written out whole.
Status Scan(ScanOptions& options, const ScanSettings& settings, ScanOutput& output) {
  ScratchFolders scratch;
  if (options.any_archive) {
    if (Status prepared = PrepareScratchDirectory(options, scratch); !prepared) return prepared;
  }
  {
    ExaminationQueue queue(settings, options, output,
                           options.threads > 0 ? options.threads : DefaultThreadCount());
    Status walked = WalkScanDirectory(queue, options, scratch);
    queue.AppendQueued();
    if (!walked) return walked;
    if (!queue.status().ok()) return queue.status();
  }
  if (options.print_summary) PrintSummary(output);
  return Status();
}

// The run: parse the options, check the outputs, open the files, then scan.
// The files are closed on every way out; a listing or comparison file that
// did not get all its bytes turns a successful run into a failed one.
Status RunScan(const std::vector<std::string>& arguments) {
  ParsedOptions parsed =
      ParseOptionList(AssembleOptionList(EnvironmentEntries(), arguments), DefaultTempDirectory());
  if (Status checked = CheckOutputFiles(parsed); !checked) return checked;

  ScanSettings settings;
  ScanOutput output;
  Status status = OpenOptionFiles(parsed, settings, output);
  if (status && parsed.end) {
    ShowScreen(parsed.end->screen, parsed.end->wait_for_key);
    status = parsed.end->refusal;
  } else if (status) {
    status = FinishOptionList(parsed, settings, output);
    if (status) status = Scan(parsed.options, settings, output);
  }
  Status closed = CloseScanFiles(output, settings);
  if (!closed) status = Status::Failure(status.message() + closed.message());
  return status;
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
    // Every failure of the run rises to here and is printed once.
    const vorn::Status status = vorn::RunScan(arguments);
    std::fwrite(status.message().data(), 1, status.message().size(), stdout);
    exit_status = status.ok() ? 0 : 1;
  } catch (const std::bad_alloc&) {
    std::fputs("out of memory\n", stdout);
  }
  if (vorn::StopRequested()) {
    std::fflush(stdout);
    vorn::EndByStopSignal();
  }
  return vorn::EndWithStandardOutput(exit_status);
}

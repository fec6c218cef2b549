// vornscan: lists the cartridge images of a directory tree.
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "listing/scan_files.h"
#include "listing/scan_output.h"
#include "listing/scan_settings.h"
#include "platform/descriptor_limit.h"
#include "platform/platform.h"
#include "platform/standard_streams.h"
#include "platform/status.h"
#include "platform/stop_signal.h"
#include "scan/archive_expansion.h"
#include "scan/dat_loading.h"
#include "scan/examination_queue.h"
#include "scan/name_matches.h"
#include "scan/options.h"
#include "scan/screens.h"
#include "scan/summary.h"
#include "scan/walk.h"

namespace vorn {
namespace {

// The walk, on the threads the options ask for, and the summary. A stop
// signal ends the walk at a file boundary; what was examined up to there is
// summed up and written out whole, but for the missing list and the fixdat,
// which only a walk to its end writes. `complete` tells that the listing is:
// the walk ended, or a stop signal ended it at a file boundary. A complete
// run fails only when a name it was given matched nothing. The DATs that
// `dats` still reads are waited for before the first entry; -strict (whose
// digests the catalog decides) and archives wait for them before the walk.
Status Scan(ScanOptions& options, std::vector<NamedArgument> names, ScanSettings& settings,
            ScanOutput& output, DatLoading& dats, bool& complete) {
  const auto load_dats = [&] { return dats.Finish(settings, output); };
  if (dats.pending() && (settings.strict || options.any_archive)) {
    if (Status loaded = load_dats(); !loaded) return loaded;
  }
  ScratchFolders scratch;
  if (options.any_archive) {
    if (Status prepared = PrepareScratchDirectory(options, scratch); !prepared) return prepared;
  }
  NameMatches matches(std::move(names));
  {
    output.progress.line.TurnOn(!options.quiet);
    ExaminationQueue queue(settings, options, output,
                           options.threads > 0 ? options.threads : DefaultThreadCount());
    if (dats.pending()) queue.WaitBeforeListing(load_dats);
    Status walked = WalkScanDirectory(queue, options, scratch, matches, &output.progress.folder);
    queue.AppendQueued();
    if (Status loaded = load_dats(); !loaded) return loaded;
    if (!walked) return walked;
    if (!queue.status().ok()) return queue.status();
  }
  if (options.print_summary) PrintSummary(output, settings.dat_catalog);
  complete = true;
  if (StopRequested()) return Status();
  WriteDatReports(output, settings);
  const std::string unmatched = matches.Unmatched();
  return unmatched.empty() ? Status() : Status::Failure(unmatched);
}

// The run: parse the options, check the outputs, open the files, then scan.
// The files are closed on every way out; they replace their targets only
// when the run ends well or is complete, and a listing or comparison file
// that did not get all its bytes turns a successful run into a failed one.
// `json_on_standard_output` tells that standard output is for the JSON
// objects alone (-json=-), so that the failure goes to standard error.
Status RunScan(const std::vector<std::string>& arguments, bool& json_on_standard_output) {
  ParsedOptions parsed =
      ParseOptionList(AssembleOptionList(EnvironmentEntries(), arguments), DefaultTempDirectory());
  json_on_standard_output = parsed.json_to_standard_output;
  if (parsed.end && parsed.end->before_files) return parsed.end->refusal;
  if (Status checked = CheckOutputFiles(parsed); !checked) return checked;
  // Before the first thread starts, which reads the DATs.
  ReserveDescriptors(DescriptorsInFlight(parsed.options.threads > 0 ? parsed.options.threads
                                                                    : DefaultThreadCount()));

  ScanSettings settings;
  ScanOutput output;
  bool complete = false;
  // Read beside the opening of the other files and the start of the walk;
  // its failure comes before any other after the opening.
  DatLoading dats;
  Status status = OpenOptionFiles(parsed, settings, output, dats);
  if (status && parsed.end) {
    status = dats.Finish(settings, output);
    if (status) {
      ShowScreen(parsed.end->screen, parsed.end->wait_for_key);
      status = parsed.end->refusal;
    }
  } else if (status) {
    status = FinishOptionList(parsed, settings, output);
    if (!status) {
      if (Status loaded = dats.Finish(settings, output); !loaded) status = loaded;
    }
    if (status) status = Scan(parsed.options, parsed.names, settings, output, dats, complete);
  }
  Status closed = CloseScanFiles(output, settings, status.ok() || complete);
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
    bool json_on_standard_output = false;
    const vorn::Status status = vorn::RunScan(arguments, json_on_standard_output);
    std::fwrite(status.message().data(), 1, status.message().size(),
                json_on_standard_output ? stderr : stdout);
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

// vornscan: lists the cartridge images of a directory tree.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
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
#include "scan/name_matches.h"
#include "scan/options.h"
#include "scan/screens.h"
#include "scan/summary.h"
#include "scan/walk.h"

namespace vorn {
namespace {

// The words of `value` between its commas, one by one.
void ForEachWord(std::string_view value, const std::function<void(std::string_view)>& take) {
  while (!value.empty()) {
    const size_t comma = value.find(',');
    take(value.substr(0, comma));
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
  }
}

// Until a DAT file can be named: VORN_BENCH_DIGESTS=crc32,sha1,md5 (any of
// them) takes those DAT digests of every file, and VORN_BENCH_STRONG_SIZES
// (sizes between commas) takes SHA-1 and MD5 only of dumps of those sizes,
// for the benchmarks to measure (bench/scan/digests_vs_checksum.sh). Nothing
// is shown of them.
void TakeDigestsForBenchmark(ScanSettings& settings) {
  constexpr std::string_view kDigests = "VORN_BENCH_DIGESTS=";
  constexpr std::string_view kSizes = "VORN_BENCH_STRONG_SIZES=";
  for (const std::string& entry : EnvironmentEntries()) {
    const std::string_view text(entry);
    if (text.starts_with(kDigests)) {
      ForEachWord(text.substr(kDigests.size()), [&](std::string_view word) {
        settings.digests.crc32 = settings.digests.crc32 || word == "crc32";
        settings.digests.sha1 = settings.digests.sha1 || word == "sha1";
        settings.digests.md5 = settings.digests.md5 || word == "md5";
      });
    } else if (text.starts_with(kSizes)) {
      auto sizes = std::make_shared<DumpSizes>();
      ForEachWord(text.substr(kSizes.size()), [&](std::string_view word) {
        sizes->sizes.push_back(std::strtoull(std::string(word).c_str(), nullptr, 10));
      });
      std::sort(sizes->sizes.begin(), sizes->sizes.end());
      settings.digests.strong_sizes = sizes;
    }
  }
}

// The walk, on the threads the options ask for, and the summary. A stop
// signal ends the walk at a file boundary; what was examined up to there is
// summed up and written out whole. `complete` tells that the listing is:
// the walk ended, or a stop signal ended it at a file boundary. A complete
// run fails only when a name it was given matched nothing.
Status Scan(ScanOptions& options, std::vector<NamedArgument> names, const ScanSettings& settings,
            ScanOutput& output, bool& complete) {
  ScratchFolders scratch;
  if (options.any_archive) {
    if (Status prepared = PrepareScratchDirectory(options, scratch); !prepared) return prepared;
  }
  NameMatches matches(std::move(names));
  {
    output.progress.line.TurnOn(!options.quiet);
    ExaminationQueue queue(settings, options, output,
                           options.threads > 0 ? options.threads : DefaultThreadCount());
    Status walked = WalkScanDirectory(queue, options, scratch, matches, &output.progress.folder);
    queue.AppendQueued();
    if (!walked) return walked;
    if (!queue.status().ok()) return queue.status();
  }
  if (options.print_summary) PrintSummary(output);
  complete = true;
  if (StopRequested()) return Status();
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

  ScanSettings settings;
  ScanOutput output;
  bool complete = false;
  Status status = OpenOptionFiles(parsed, settings, output);
  if (status && parsed.end) {
    ShowScreen(parsed.end->screen, parsed.end->wait_for_key);
    status = parsed.end->refusal;
  } else if (status) {
    status = FinishOptionList(parsed, settings, output);
    TakeDigestsForBenchmark(settings);
    if (status) status = Scan(parsed.options, parsed.names, settings, output, complete);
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

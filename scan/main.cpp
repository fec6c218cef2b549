// vornscan: lists the cartridge images of a directory tree.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scan/archive_expansion.h"
#include "scan/dispatch.h"
#include "scan/options.h"
#include "listing/scan_context.h"
#include "scan/scan_options.h"
#include "scan/screens.h"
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

int RunScan(const std::vector<std::string>& arguments, bool& scratch_prepared) {
  ScanContext context;
  ScanOptions options;
  options.temp_directory = DefaultTempDirectory();

  OptionOutcome outcome =
      ProcessOptionList(AssembleOptionList(EnvironmentEntries(), arguments), context, options);
  if (!outcome.end_run) outcome = FinishOptionList(context, options);
  if (outcome.end_run) {
    ShowScreen(outcome.screen);
    Print(outcome.message);
    return CloseFilesAndEnd(context, outcome.exit_status);
  }

  if (options.any_archive) {
    PrepareScratchDirectory(options);
    scratch_prepared = true;
  }
  WalkScanDirectory(context, options);
  if (options.print_summary) PrintSummary(context);
  int exit_status = CloseFilesAndEnd(context, 0);
  if (scratch_prepared) FinishScratchDirectory();
  return exit_status;
}

}  // namespace
}  // namespace vorn

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  bool scratch_prepared = false;
  try {
    return vorn::RunScan(arguments, scratch_prepared);
  } catch (const std::bad_alloc&) {
    std::fputs("out of memory\n", stdout);
    if (scratch_prepared) vorn::FinishScratchDirectory();
    return 1;
  }
}

// vornscan's option list: default options from the environment variable
// VORNSCAN followed by the command line, read item by item. Each item acts at
// once: switches are set, and the listing, database and comparison files are
// opened as their options are met. A help or explanation option, and every
// error, ends the reading at that item.
#pragma once

#include <string>
#include <vector>

#include "listing/listing_prefix.h"
#include "listing/scan_context.h"
#include "listing/scan_files.h"
#include "scan/scan_options.h"

namespace vorn {

// The five fixed text screens.
enum class Screen { kNone, kUsage, kSnes, kGenesis, kGameBoy, kNintendo64 };

// How reading the option list ended. When `end_run` is set the run stops here:
// the screen (if any) is shown, then `message` is printed, the files are
// closed and the program ends with `exit_status`.
struct OptionOutcome {
  bool end_run = false;
  int exit_status = 0;
  Screen screen = Screen::kNone;
  bool wait_for_key = true;  // between the screen's pages (not for --help)
  std::string message;
};

// The option list: the VORNSCAN entry's value split at spaces, then the
// command-line arguments (the program's name excluded). `environment` holds
// "NAME=value" texts in the environment's order; the first entry whose first
// eight letters are VORNSCAN (any case) counts, its value taken from the
// tenth character on.
std::vector<std::string> AssembleOptionList(const std::vector<std::string>& environment,
                                            const std::vector<std::string>& arguments);

// Processes every item of `option_list` in order. First, before any file is
// created, the files the list would create are checked against the database
// it would read and against each other (the same file by device and inode,
// links followed): a clash ends the run with status 1 and nothing written.
// Stops at the first item that shows a screen or fails; the items before it
// have taken effect (files they opened stay open in `context` for
// CloseScanFiles in listing/scan_files.h). Close them before processing
// another list: the listing file's buffer is shared.
OptionOutcome ProcessOptionList(const std::vector<std::string>& option_list, ScanContext& context,
                                ScanOptions& options);

// The checks and defaults after the list: a comparison file needs a listing
// file (else every file is closed and the run ends with status 1); the
// comparison file's head; the default pattern "*.*" and directory "./".
OptionOutcome FinishOptionList(ScanContext& context, ScanOptions& options);

// What the name column shows of a file `name` found in `directory` (a folder
// of the walk, which begins with the scan directory): the name itself, which
// the listing prefix cuts to the column; with -fullnames its path from the
// scan directory ("snes/Game (USA).sfc"), which the prefix keeps whole
// (ListedNameLength).
std::string ListedName(const ScanOptions& options, const std::string& directory,
                       const std::string& name);
NameLength ListedNameLength(const ScanOptions& options);

// -dir=V: the scan directory becomes V followed by "/".
void SetScanDirectory(ScanOptions& options, const std::string& value);

// A bare argument of the option list. One that names an existing folder is
// taken as -dir= of it (a "/" already at its end is not doubled). Any other
// adds its file part as an include pattern and, when it has a directory part,
// makes that the scan directory.
void AddPatternArgument(ScanOptions& options, const std::string& argument);

}  // namespace vorn

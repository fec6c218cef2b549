// vornscan's option list: default options from the environment variable
// VORNSCAN followed by the command line. The list is read into a value first
// (ParseOptionList), up to the item that ends the run, if any; then the
// outputs it names are checked against its inputs and each other
// (CheckOutputFiles), then its files are opened in the order their options
// came (OpenOptionFiles), then the checks after the list are made
// (FinishOptionList). So the files the items before a screen or a failure
// name are created, as though each item had acted at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "listing/listing_prefix.h"
#include "listing/scan_output.h"
#include "listing/scan_settings.h"
#include "platform/status.h"
#include "scan/dat_loading.h"
#include "scan/name_matches.h"
#include "scan/scan_options.h"

namespace vorn {

// The fixed text screens, and the version line.
enum class Screen { kNone, kUsage, kSnes, kGenesis, kGameBoy, kNintendo64, kVersion };

// The item that ends the run where it stands: a screen (status 0), or an
// option that is refused (`refusal`, status 1).
struct RunEnd {
  Screen screen = Screen::kNone;
  bool wait_for_key = true;  // between the screen's pages (not for --help)
  Status refusal;
  // An item that is no option of the program (or an option that takes a
  // value given without one) is refused before any file is looked at or
  // created; other refusals come after the files of the items before them.
  bool before_files = false;
};

// A file an option names, to be opened in the order the options came.
struct OptionFile {
  enum Kind { kListing, kDatabase, kComparison, kJson, kDat, kMissing, kFixdat };
  Kind kind;
  std::string name;
};

// An option list as a value: what its items up to the one that ends the run
// set.
struct ParsedOptions {
  ScanOptions options;
  bool two_line = false;       // -l, -compfile=
  bool want_checksum = false;  // -f, -db=, -compfile=, -dat=
  bool strict = false;         // -strict
  // The first -out=, the first -db=, every -compfile=, the first -json= that
  // names a file, every -dat=, the first -missing= and the first -fixdat=, in
  // list order.
  std::vector<OptionFile> files;
  // The first -json= is -json=-: the objects go to standard output.
  bool json_to_standard_output = false;
  // The bare arguments that name files without wildcards.
  std::vector<NamedArgument> names;
  std::optional<RunEnd> end;
};

// The option list: the VORNSCAN entry's value split at spaces, then the
// command-line arguments (the program's name excluded). `environment` holds
// "NAME=value" texts in the environment's order; the first entry whose first
// eight letters are VORNSCAN (any case) counts, its value taken from the
// tenth character on.
std::vector<std::string> AssembleOptionList(const std::vector<std::string>& environment,
                                            const std::vector<std::string>& arguments);

// Reads every item of `option_list` in order, up to the first that shows a
// screen or is refused (parsed.end). An item that begins with "-" and is no
// option ("-" alone is a name) is refused with "Unknown option %s (see
// -h)\n"; an option that takes a value, given without "=", with "The -out
// option takes a value: -out=NAME\n" (its own name). A file whose name begins
// with "-" is reached as "./-name". `temp_directory` is the temp directory
// unless -temp= names one. Opens nothing; a bare argument that names a
// folder is looked up (AddPatternArgument).
ParsedOptions ParseOptionList(const std::vector<std::string>& option_list,
                              const std::string& temp_directory);

// Before any file is created: -missing= or -fixdat= in a list read to its
// end without a -dat= fails with "The -missing= and -fixdat= options need a
// -dat= file\n". Then the files the list would create (the first -out=,
// every -compfile=, -json=, -missing=, -fixdat=) against those it would read
// (the first -db=, every -dat=) and against each other (the same file by
// device and inode, links followed), against what they hold
// (refdata/overwrite_check.h), and against the scratch directory, which a
// scan with archives empties. Fails with "Output file %s is also an input
// file\n", "Output file %s is also another output file\n", "Will not
// overwrite %s: it is not a listing file\n" (or a comparison, JSON Lines,
// missing list, fixdat file), or "Output file %s is inside the temp
// folder\n".
Status CheckOutputFiles(const ParsedOptions& parsed);

// Opens parsed.files in their order into `settings` and `output` (every DAT
// read whole, and their catalog made once all are read), and takes the
// switches into `settings`; stops at the first that cannot be opened or read
// (the files before it stay open, for CloseScanFiles in
// listing/scan_files.h). Every file created is noted in
// parsed.options.run_outputs, so that the walk does not list it.
Status OpenOptionFiles(ParsedOptions& parsed, ScanSettings& settings, ScanOutput& output);

// The same, but the DATs are read by `dats`, on a thread of their own, while
// the other files are opened and after: a DAT that cannot be read fails the
// opening only when a file named after it cannot be opened; else its failure
// comes from dats.Finish, which the run calls before anything of its listing
// is written.
Status OpenOptionFiles(ParsedOptions& parsed, ScanSettings& settings, ScanOutput& output,
                       DatLoading& dats);

// The checks and defaults after the list: a comparison file needs a listing
// file (else every file is closed and the run fails); the comparison file's
// head; the default pattern "*.*" and directory "./"; which files the entries
// are rendered for; with -json=-, standard output for the objects alone (and
// no summary).
Status FinishOptionList(ParsedOptions& parsed, ScanSettings& settings, ScanOutput& output);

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

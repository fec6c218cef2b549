/*
 * Turns the arguments into Settings and runs one of two comparisons: a comparison file against a
 * database, or two comparison files against each other. Each mode opens its inputs, checks the
 * output name against the inputs and scratch files, creates the output and only then hands the
 * open streams to the comparison. OwnedFile objects hold the streams, so every early return closes
 * them. Failures travel up as an exit status of 1.
 */
#include "diff/command_line.h"

#include <cstdio>
#include <new>

#include "diff/compare_collections.h"
#include "diff/compare_database.h"
#include "diff/messages.h"
#include "diff/scratch_file.h"
#include "platform/file_identity.h"
#include "platform/file_streams.h"
#include "platform/owned_file.h"
#include "refdata/comparison_record.h"
#include "refdata/text_clean.h"
#include "refdata/version.h"

namespace vorn {
namespace {

const char kHelpScreen[] =
    "\n"
    "VornDiff by the vorn developers\n"
    "-------------------\n\n"
    "Usage: vorndiff [-dbfile=filename] {compfile1} [compfile2] [difffile]\n\n"
    "     -dbfile : Compare a vornscan comparison file with a database file and\n"
    "               display the database records that you don't have\n"
    "   compfile1 : Name of the first data file to compare\n"
    "   compfile2 : Name of the second data file to compare\n"
    "    difffile : Name of the output file to which to write the differences\n\n"
    "Note : The VornScan text file and the associated VornScan comparison data\n"
    "       file must both be located in the current working directory.\n";

// The scratch files that each mode makes in the current directory.
const std::vector<std::string> kCollectionScratch = {kFirstScratchName, kSecondScratchName};
const std::vector<std::string> kDatabaseScratch = {kDatabaseScratchName};

// The difference file is written in pieces of many entries.
constexpr size_t kOutputBuffer = size_t{256} << 10;

// The meaning of `names` depends on the mode. With a database they are the comparison file and an
// optional output; otherwise they are the two comparison files and the difference file.
struct Settings {
  bool database_mode = false;
  std::string database_name;
  std::string names[3];  // the first three arguments that are no options
};

enum class Request { kRun, kHelp, kVersion };

// Reads from left to right and stops at the first help or version option, whatever follows it. An
// argument that matches no option counts as a file name, even with a leading dash, and names
// beyond the third are ignored. If -dbfile= is repeated, the last one counts.
Request ParseArguments(const std::vector<std::string>& arguments, Settings& settings) {
  for (const std::string& argument : arguments) {
    if (argument == "-?" || EqualsIgnoringCase(argument, "-h") ||
        EqualsIgnoringCase(argument, "--help")) {
      return Request::kHelp;
    }
    if (EqualsIgnoringCase(argument, "--version")) return Request::kVersion;
    if (StartsWithIgnoringCase(argument, "-dbfile=")) {
      // 8 is the length of "-dbfile=", so "-dbfile=ALL.DB" leaves "ALL.DB".
      settings.database_name = argument.substr(8);
      settings.database_mode = true;
      continue;
    }
    // The name goes into the first empty slot, so the slots fill in order and a later one is never
    // set while an earlier one is empty.
    for (std::string& name : settings.names) {
      if (name.empty()) {
        name = argument;
        break;
      }
    }
  }
  return Request::kRun;
}

// Prints the message itself when the file does not open, so callers only test the result and
// return. `message` needs a %s for the name.
OwnedFile OpenInput(const std::string& name, const char* message) {
  OwnedFile file(OpenForReading(name));
  if (!file) SayNamed(message, name);
  return file;
}

// Refuses an output that is the same file (links and all) as an input, or as
// a scratch file of the run, before anything is created.
bool OutputIsSafe(const std::vector<std::string>& inputs, const std::string& output,
                  const std::vector<std::string>& scratch_names) {
  if (CheckOutputs(inputs, {output}).clash != OutputClash::kNone) {
    SayNamed("Output file %s is also an input file\n", output);
    return false;
  }
  // Listing the output beside the scratch names as one set of outputs lets the same check find a
  // clash between them, with its own message.
  std::vector<std::string> outputs = scratch_names;
  outputs.push_back(output);
  if (CheckOutputs({}, outputs).clash != OutputClash::kNone) {
    SayNamed("Output file %s is also a temp file\n", output);
    return false;
  }
  return true;
}

int RunDatabaseMode(const Settings& settings) {
  OwnedFile database =
      OpenInput(settings.database_name, "Could not open database file %s for reading\n");
  if (!database) return 1;
  const std::string& output_name = settings.names[1];  // the third name is not used
  // Stays empty when no output was named; its null stream then makes the comparison print the
  // records to stdout.
  OwnedFile output;
  if (!output_name.empty()) {
    if (!OutputIsSafe({settings.database_name, settings.names[0]}, output_name, kDatabaseScratch)) {
      return 1;
    }
    output = OwnedFile(CreateForWriting(output_name));
    if (!output) {
      SayNamed("Could not open output file %s for writing\n", output_name);
      return 1;
    }
  }
  // Slots fill in order, so an empty first name means that no output was named or created above.
  if (settings.names[0].empty()) {
    std::printf("You must specify an input file along with the database file\n");
    return 1;
  }
  OwnedFile comparison = OpenInput(settings.names[0], "Could not open %s (in1) for reading\n");
  if (!comparison) return 1;
  // The comparison file is passed unread because CompareWithDatabase reads past its head itself,
  // unlike the two-file mode, where the heads are read here.
  if (!CompareWithDatabase(comparison.get(), settings.names[0], database.get(), output.get())) {
    return 1;
  }
  return CloseWrittenAndReport(output, output_name) ? 0 : 1;
}

int RunTwoFileMode(const Settings& settings) {
  const std::string(&names)[3] = settings.names;
  if (names[0].empty() || names[1].empty() || names[2].empty()) {
    std::printf("You must specify the two input files and an output file\n");
    return 1;
  }
  OwnedFile first = OpenInput(names[0], "Could not open %s (in1) for reading\n");
  if (!first) return 1;
  OwnedFile second = OpenInput(names[1], "Could not open %s (in2) for reading\n");
  if (!second) return 1;
  // The heads name the listings, which are inputs too.
  const Collection one{first.get(), names[0], ListingBaseName(ReadComparisonHead(first.get()))};
  // Reading the head also moves the stream to the first record, where CompareComparisonFiles
  // expects it, so it must happen exactly once per file. The Collection only borrows the stream;
  // `first` and `second` must outlive it.
  const Collection two{second.get(), names[1], ListingBaseName(ReadComparisonHead(second.get()))};
  // The two listings are checked as inputs too, since entries are copied out of them while the
  // output is being written.
  if (!OutputIsSafe({names[0], names[1], one.listing_name, two.listing_name}, names[2],
                    kCollectionScratch)) {
    return 1;
  }
  OwnedFile difference(CreateForWriting(names[2]));
  if (!difference) {
    SayNamed("Could not open %s (diff) for writing\n", names[2]);
    return 1;
  }
  // setvbuf must come before any other operation on the stream, hence directly after the opening.
  std::setvbuf(difference.get(), nullptr, _IOFBF, kOutputBuffer);
  if (!CompareComparisonFiles(difference.get(), one, two)) return 1;
  return CloseWrittenAndReport(difference, names[2]) ? 0 : 1;
}

}  // namespace

int RunVornDiff(const std::vector<std::string>& arguments) {
  // Help shown for lack of arguments returns 1, while help that was asked for returns 0.
  if (arguments.empty()) {
    std::fputs(kHelpScreen, stdout);
    return 1;
  }
  Settings settings;
  switch (ParseArguments(arguments, settings)) {
    case Request::kHelp: std::fputs(kHelpScreen, stdout); return 0;
    case Request::kVersion: std::printf("%s\n", VersionLine("vorndiff").c_str()); return 0;
    case Request::kRun: break;
  }
  // Caught here, where the scratch files of the run are already removed and
  // its files closed, so that no scratch file is left in the way of the next run.
  try {
    return settings.database_mode ? RunDatabaseMode(settings) : RunTwoFileMode(settings);
  } catch (const std::bad_alloc&) {
    std::fputs("Out of memory\n", stdout);
    return 1;
  }
}

}  // namespace vorn

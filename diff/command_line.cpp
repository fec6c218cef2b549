#include "diff/command_line.h"

#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

#include "diff/compare_collections.h"
#include "diff/compare_database.h"
#include "diff/scratch_file.h"
#include "platform/file_identity.h"
#include "platform/file_streams.h"
#include "platform/owned_file.h"
#include "platform/platform.h"
#include "platform/replaced_output.h"
#include "refdata/comparison_record.h"
#include "refdata/input_progress.h"
#include "refdata/named_message.h"
#include "refdata/overwrite_check.h"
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
    "    difffile : Name of the output file to which to write the differences\n"
    "      -quiet : No progress line on the terminal while a large input is read\n\n"
    "Note : The VornScan text file and the associated VornScan comparison data\n"
    "       file must both be located in the current working directory.\n";

// The scratch files that each mode makes in the current directory.
const std::vector<std::string> kCollectionScratch = {kFirstScratchName, kSecondScratchName};
const std::vector<std::string> kDatabaseScratch = {kDatabaseScratchName};

// The difference file is written in pieces of many entries.
constexpr size_t kOutputBuffer = size_t{256} << 10;

struct Settings {
  bool database_mode = false;
  bool quiet = false;  // -quiet: no progress line
  std::string database_name;
  std::string names[3];  // the first three arguments that are no options
};

enum class Request { kRun, kHelp, kVersion, kRefused };

// Reads the arguments in order, up to a help or version option, or an
// argument that is no option of vorndiff (then `refusal` says why).
Request ParseArguments(const std::vector<std::string>& arguments, Settings& settings,
                       Status& refusal) {
  for (const std::string& argument : arguments) {
    if (argument == "-?" || EqualsIgnoringCase(argument, "-h") ||
        EqualsIgnoringCase(argument, "--help")) {
      return Request::kHelp;
    }
    if (EqualsIgnoringCase(argument, "--version")) return Request::kVersion;
    if (EqualsIgnoringCase(argument, "-quiet")) {
      settings.quiet = true;
      continue;
    }
    // -db= is the name the other programs give the database.
    if (StartsWithIgnoringCase(argument, "-dbfile=") || StartsWithIgnoringCase(argument, "-db=")) {
      settings.database_name = argument.substr(argument.find('=') + 1);
      settings.database_mode = true;
      continue;
    }
    for (const char* option : {"-dbfile", "-db"}) {
      if (EqualsIgnoringCase(argument, option)) {
        refusal = Status::Failure("The " + std::string(option) +
                                  " option takes a value: " + option + "=NAME\n");
        return Request::kRefused;
      }
    }
    // A file whose name begins with "-" is named as "./-name".
    if (argument.size() > 1 && argument[0] == '-') {
      refusal = NamedFailure("Unknown option %s (see -h)\n", argument);
      return Request::kRefused;
    }
    for (std::string& name : settings.names) {
      if (name.empty()) {
        name = argument;
        break;
      }
    }
  }
  return Request::kRun;
}

Result<OwnedFile> OpenInput(const std::string& name, std::string_view message) {
  OwnedFile file(OpenForReading(name));
  if (!file) return NamedFailure(message, name);
  return file;
}

// Reads the head of a comparison data file, which must be one.
Result<std::string> ReadHead(std::FILE* comparison, const std::string& name) {
  std::string head;
  switch (ReadCheckedComparisonHead(comparison, head)) {
    case HeadRead::kHead: return head;
    case HeadRead::kNoHead: return NamedFailure("%s is not a comparison data file\n", name);
    case HeadRead::kReadFailed: return NamedFailure("Could not read file %s\n", name);
  }
  return head;
}

// Where the listing that a head names may lie: its base name in the folder
// of the comparison data file, then in the current folder.
std::vector<std::string> ListingPlaces(const std::string& comparison_name,
                                       const std::string& head) {
  const std::string base = ListingBaseName(head);
  const size_t slash = comparison_name.rfind('/');
  if (slash == std::string::npos) return {base};
  return {comparison_name.substr(0, slash + 1) + base, base};
}

// The first place where the listing is found; the first place when it is
// found in none.
std::string ListingPath(const std::vector<std::string>& places) {
  for (const std::string& place : places) {
    DirectoryEntry found;
    if (GetAttributes(place, found)) return place;
  }
  return places.front();
}

// Refuses an output that is the same file (links and all) as an input, or as
// a scratch file of the run, or that holds what vorndiff never writes, before
// anything is created.
Status CheckOutput(const std::vector<std::string>& inputs, const std::string& output,
                   const std::vector<std::string>& scratch_names) {
  if (CheckOutputs(inputs, {output}).clash != OutputClash::kNone) {
    return NamedFailure("Output file %s is also an input file\n", output);
  }
  std::vector<std::string> outputs = scratch_names;
  outputs.push_back(output);
  if (CheckOutputs({}, outputs).clash != OutputClash::kNone) {
    return NamedFailure("Output file %s is also a temp file\n", output);
  }
  return CheckOverwrite(output, OutputKind::kDifference);
}

// Puts a file that the run wrote in its target's place. When not every byte
// reached it, the file is incomplete, whatever it holds, and the target
// stays as it was.
Status Commit(ReplacedOutput& file, const std::string& name) {
  if (file.Commit()) return Status();
  return NamedFailure("Could not write file %s\n", name);
}

Status RunDatabaseMode(const Settings& settings) {
  Result<OwnedFile> database =
      OpenInput(settings.database_name, "Could not open database file %s for reading\n");
  if (!database) return database.status();
  const std::string& output_name = settings.names[1];  // the third name is not used
  ReplacedOutput output;
  if (!output_name.empty()) {
    const std::vector<std::string> inputs = {settings.database_name, settings.names[0]};
    if (Status safe = CheckOutput(inputs, output_name, kDatabaseScratch); !safe) return safe;
    if (!output.Open(output_name)) {
      return NamedFailure("Could not open output file %s for writing\n", output_name);
    }
  }
  if (settings.names[0].empty()) {
    return Status::Failure("You must specify an input file along with the database file\n");
  }
  Result<OwnedFile> comparison =
      OpenInput(settings.names[0], "Could not open %s (in1) for reading\n");
  if (!comparison) return comparison.status();
  Result<std::string> head = ReadHead(comparison->get(), settings.names[0]);
  if (!head) return head.status();
  // The report is no listing, but it must not take the place of the one the
  // head names either.
  if (!output_name.empty() &&
      CheckOutputs(ListingPlaces(settings.names[0], *head), {output_name}).clash !=
          OutputClash::kNone) {
    return NamedFailure("Output file %s is also an input file\n", output_name);
  }
  // Without an output file the report goes to the screen.
  std::FILE* report = output ? output.get() : stdout;
  const std::string_view line_end = output ? "\r\n" : "\n";
  InputProgressLine progress("vorndiff", "records", RegularFileSize(database->get()),
                             !settings.quiet, report != stdout);
  Status compared =
      CompareWithDatabase(comparison->get(), settings.names[0], database->get(),
                          settings.database_name, report, line_end, progress.progress());
  progress.Stop();
  if (!compared) return compared;
  return Commit(output, output_name);
}

// One side of the comparison, its head read and its listing found.
Result<Collection> ReadCollection(std::FILE* comparison, const std::string& name) {
  Result<std::string> head = ReadHead(comparison, name);
  if (!head) return head.status();
  return Collection{comparison, name, ListingBaseName(*head),
                    ListingPath(ListingPlaces(name, *head))};
}

Status RunTwoFileMode(const Settings& settings) {
  const std::string(&names)[3] = settings.names;
  if (names[0].empty() || names[1].empty() || names[2].empty()) {
    return Status::Failure("You must specify the two input files and an output file\n");
  }
  Result<OwnedFile> first = OpenInput(names[0], "Could not open %s (in1) for reading\n");
  if (!first) return first.status();
  Result<OwnedFile> second = OpenInput(names[1], "Could not open %s (in2) for reading\n");
  if (!second) return second.status();
  Result<Collection> one = ReadCollection(first->get(), names[0]);
  if (!one) return one.status();
  Result<Collection> two = ReadCollection(second->get(), names[1]);
  if (!two) return two.status();
  // The heads name the listings, which are inputs too, wherever they are
  // looked for.
  std::vector<std::string> inputs = {names[0], names[1]};
  for (const std::string& place : ListingPlaces(names[0], one->listing_name)) {
    inputs.push_back(place);
  }
  for (const std::string& place : ListingPlaces(names[1], two->listing_name)) {
    inputs.push_back(place);
  }
  if (Status safe = CheckOutput(inputs, names[2], kCollectionScratch); !safe) return safe;
  ReplacedOutput difference;
  if (!difference.Open(names[2])) {
    return NamedFailure("Could not open %s (diff) for writing\n", names[2]);
  }
  std::setvbuf(difference.get(), nullptr, _IOFBF, kOutputBuffer);
  InputProgressLine progress("vorndiff", "records",
                             RegularFileSize(first->get()) + RegularFileSize(second->get()),
                             !settings.quiet, true);
  Status compared = CompareComparisonFiles(difference.get(), *one, *two, progress.progress());
  progress.Stop();
  if (!compared) return compared;
  return Commit(difference, names[2]);
}

}  // namespace

Status RunVornDiff(const std::vector<std::string>& arguments) {
  // Without arguments the command is incomplete: the help says what it takes.
  if (arguments.empty()) return Status::Failure(kHelpScreen);
  Settings settings;
  Status refusal;
  switch (ParseArguments(arguments, settings, refusal)) {
    case Request::kHelp: std::fputs(kHelpScreen, stdout); return Status();
    case Request::kVersion: std::printf("%s\n", VersionLine("vorndiff").c_str()); return Status();
    case Request::kRefused: return refusal;
    case Request::kRun: break;
  }
  // Caught here, where the scratch files of the run are already removed and
  // its files closed, so that no scratch file is left in the way of the next run.
  try {
    return settings.database_mode ? RunDatabaseMode(settings) : RunTwoFileMode(settings);
  } catch (const std::bad_alloc&) {
    return Status::Failure("Out of memory\n");
  }
}

}  // namespace vorn

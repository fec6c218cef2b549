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
#include "refdata/comparison_record.h"
#include "refdata/named_message.h"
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

struct Settings {
  bool database_mode = false;
  std::string database_name;
  std::string names[3];  // the first three arguments that are no options
};

enum class Request { kRun, kHelp, kVersion };

Request ParseArguments(const std::vector<std::string>& arguments, Settings& settings) {
  for (const std::string& argument : arguments) {
    if (argument == "-?" || EqualsIgnoringCase(argument, "-h") ||
        EqualsIgnoringCase(argument, "--help")) {
      return Request::kHelp;
    }
    if (EqualsIgnoringCase(argument, "--version")) return Request::kVersion;
    if (StartsWithIgnoringCase(argument, "-dbfile=")) {
      settings.database_name = argument.substr(8);
      settings.database_mode = true;
      continue;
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

// Refuses an output that is the same file (links and all) as an input, or as
// a scratch file of the run, before anything is created.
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
  return Status();
}

// Closes a file that the run wrote. When not every byte reached it, the file
// is incomplete, whatever it holds.
Status CloseWritten(OwnedFile& file, const std::string& name) {
  if (file.CloseWritten()) return Status();
  return NamedFailure("Could not write file %s\n", name);
}

Status RunDatabaseMode(const Settings& settings) {
  Result<OwnedFile> database =
      OpenInput(settings.database_name, "Could not open database file %s for reading\n");
  if (!database) return database.status();
  const std::string& output_name = settings.names[1];  // the third name is not used
  OwnedFile output;
  if (!output_name.empty()) {
    const std::vector<std::string> inputs = {settings.database_name, settings.names[0]};
    if (Status safe = CheckOutput(inputs, output_name, kDatabaseScratch); !safe) return safe;
    output = OwnedFile(CreateForWriting(output_name));
    if (!output) return NamedFailure("Could not open output file %s for writing\n", output_name);
  }
  if (settings.names[0].empty()) {
    return Status::Failure("You must specify an input file along with the database file\n");
  }
  Result<OwnedFile> comparison =
      OpenInput(settings.names[0], "Could not open %s (in1) for reading\n");
  if (!comparison) return comparison.status();
  // Without an output file the report goes to the screen.
  std::FILE* report = output ? output.get() : stdout;
  const std::string_view line_end = output ? "\r\n" : "\n";
  if (Status compared = CompareWithDatabase(comparison->get(), settings.names[0], database->get(),
                                            report, line_end);
      !compared) {
    return compared;
  }
  return CloseWritten(output, output_name);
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
  // The heads name the listings, which are inputs too.
  const Collection one{first->get(), names[0], ListingBaseName(ReadComparisonHead(first->get()))};
  const Collection two{second->get(), names[1], ListingBaseName(ReadComparisonHead(second->get()))};
  const std::vector<std::string> inputs = {names[0], names[1], one.listing_name, two.listing_name};
  if (Status safe = CheckOutput(inputs, names[2], kCollectionScratch); !safe) return safe;
  OwnedFile difference(CreateForWriting(names[2]));
  if (!difference) return NamedFailure("Could not open %s (diff) for writing\n", names[2]);
  std::setvbuf(difference.get(), nullptr, _IOFBF, kOutputBuffer);
  if (Status compared = CompareComparisonFiles(difference.get(), one, two); !compared) {
    return compared;
  }
  return CloseWritten(difference, names[2]);
}

}  // namespace

Status RunVornDiff(const std::vector<std::string>& arguments) {
  // Without arguments the command is incomplete: the help says what it takes.
  if (arguments.empty()) return Status::Failure(kHelpScreen);
  Settings settings;
  switch (ParseArguments(arguments, settings)) {
    case Request::kHelp: std::fputs(kHelpScreen, stdout); return Status();
    case Request::kVersion: std::printf("%s\n", VersionLine("vorndiff").c_str()); return Status();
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

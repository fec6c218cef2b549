#include "scan/options.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listing/scan_files.h"
#include "platform/file_identity.h"
#include "platform/platform.h"
#include "refdata/text_clean.h"
#include "refdata/version.h"
#include "scan/examination_queue.h"

namespace vorn {
namespace {

enum class Action {
  kTwoLine,
  kIgnoreUnknown,
  kUsage,
  kSnesScreen,
  kGenesisScreen,
  kZip,
  kArj,
  kLzh,
  kLha,
  kRar,
  kAllArchives,
  kDiz,
  kTempDirectory,
  kListingFile,
  kGameBoyScreen,
  kNintendo64Screen,
  kRecursive,
  kScanDirectory,
  kDatabaseFile,
  kExclude,
  kChecksum,
  kNoSummary,
  kComparisonFile,
  kHelp,
  kVersion,
  kFullNames,
  kThreads,
};

// An item fits a row when it equals `text` (or, for a prefix row, begins with
// it; the value is the rest of the item), letters compared without case. The
// rows are tried in this order and the first that fits applies.
struct OptionRow {
  std::string_view text;
  bool prefix;
  Action action;
};

constexpr OptionRow kOptionRows[] = {
    {"-l", false, Action::kTwoLine},
    {"-i", false, Action::kIgnoreUnknown},
    {"-h", false, Action::kUsage},
    {"-?", false, Action::kUsage},
    {"-snes", false, Action::kSnesScreen},
    {"-sega", false, Action::kGenesisScreen},
    {"-zip", false, Action::kZip},
    {"-arj", false, Action::kArj},
    {"-lzh", false, Action::kLzh},
    {"-lha", false, Action::kLha},
    {"-rar", false, Action::kRar},
    {"-allarc", false, Action::kAllArchives},
    {"-diz", false, Action::kDiz},
    {"-temp=", true, Action::kTempDirectory},
    {"-out=", true, Action::kListingFile},
    {"-gb", false, Action::kGameBoyScreen},
    {"-n64", false, Action::kNintendo64Screen},
    {"-r", false, Action::kRecursive},
    {"-dir=", true, Action::kScanDirectory},
    {"-db=", true, Action::kDatabaseFile},
    {"-x=", true, Action::kExclude},
    {"-f", false, Action::kChecksum},
    {"-ns", false, Action::kNoSummary},
    {"-compfile=", true, Action::kComparisonFile},
    // The conventions every command-line program keeps.
    {"--help", false, Action::kHelp},
    {"--version", false, Action::kVersion},
    {"-fullnames", false, Action::kFullNames},
    {"-threads=", true, Action::kThreads},
};

bool Fits(const OptionRow& row, std::string_view item) {
  return row.prefix ? StartsWithIgnoringCase(item, row.text) : EqualsIgnoringCase(item, row.text);
}

const OptionRow* FindRow(std::string_view item) {
  for (const OptionRow& row : kOptionRows) {
    if (Fits(row, item)) return &row;
  }
  return nullptr;
}

// A thread count: the digits of a number from 1 to kMaximumThreads, nothing else.
bool ParseThreadCount(std::string_view value, int& threads) {
  static_assert(kMaximumThreads < 100, "a thread count has at most two digits");
  if (value.empty() || value.size() > 2) return false;
  int number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > kMaximumThreads) return false;
  threads = number;
  return true;
}

OptionOutcome EndWithScreen(Screen screen) {
  OptionOutcome outcome;
  outcome.end_run = true;
  outcome.screen = screen;
  return outcome;
}

// Whether reading the list stops at an item of this row (a screen, the
// version line, an option that is refused).
bool EndsTheRun(Action action) {
  switch (action) {
    case Action::kUsage:
    case Action::kSnesScreen:
    case Action::kGenesisScreen:
    case Action::kGameBoyScreen:
    case Action::kNintendo64Screen:
    case Action::kDiz:
    case Action::kHelp:
    case Action::kVersion: return true;
    default: return false;
  }
}

OptionOutcome EndWithError(std::string message) {
  OptionOutcome outcome;
  outcome.end_run = true;
  outcome.exit_status = 1;
  outcome.message = std::move(message);
  return outcome;
}

// The files the option list would create (the first -out=, every -compfile=)
// against the database it would read (the first -db=) and against each other,
// up to the item that ends the run. Only -compfile= may name one file twice:
// each replaces the one before.
OptionOutcome CheckOutputFiles(const std::vector<std::string>& option_list) {
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  bool listing_named = false;
  std::vector<std::string> comparisons;
  for (const std::string& item : option_list) {
    const OptionRow* row = FindRow(item);
    if (row == nullptr) continue;
    if (EndsTheRun(row->action)) break;
    const std::string value = row->prefix ? item.substr(row->text.size()) : std::string();
    if (row->action == Action::kListingFile && !listing_named) {
      listing_named = true;
      outputs.push_back(value);
    } else if (row->action == Action::kDatabaseFile && inputs.empty()) {
      inputs.push_back(value);
    } else if (row->action == Action::kComparisonFile) {
      comparisons.push_back(value);
    }
  }
  std::vector<FileIdentity> comparison_files;
  for (const std::string& name : comparisons) {
    std::optional<FileIdentity> id = IdentifyFile(name);
    if (id && std::find(comparison_files.begin(), comparison_files.end(), *id) !=
                  comparison_files.end()) {
      continue;
    }
    if (id) comparison_files.push_back(*id);
    outputs.push_back(name);
  }
  const OutputCheck check = CheckOutputs(inputs, outputs);
  switch (check.clash) {
    case OutputClash::kNone: return OptionOutcome{};
    case OutputClash::kInput:
      return EndWithError("Output file " + MessageText(check.output) + " is also an input file\n");
    case OutputClash::kOtherOutput:
      return EndWithError("Output file " + MessageText(check.output) +
                          " is also another output file\n");
  }
  return OptionOutcome{};
}

// Remembers a file the run created, so that the walk does not list it.
void NoteRunOutput(ScanOptions& options, const std::string& name) {
  std::optional<FileIdentity> id = IdentifyFile(name);
  if (id && id->new_name.empty()) options.run_outputs.emplace_back(id->device, id->inode);
}

void TurnOnArchive(ScanOptions& options, ArchiveKind kind) {
  options.archive_kinds[kind] = true;
  options.any_archive = true;
}

}  // namespace

std::vector<std::string> AssembleOptionList(const std::vector<std::string>& environment,
                                            const std::vector<std::string>& arguments) {
  std::vector<std::string> option_list;
  for (const std::string& entry : environment) {
    if (!StartsWithIgnoringCase(entry, "VORNSCAN")) continue;
    // The value starts after the eight letters and the equals sign, even when
    // the name goes on (VORNSCANX=...).
    std::string_view value =
        entry.size() > 9 ? std::string_view(entry).substr(9) : std::string_view();
    size_t start = 0;
    while (start < value.size()) {
      if (value[start] == ' ') {
        ++start;
        continue;
      }
      size_t end = value.find(' ', start);
      if (end == std::string_view::npos) end = value.size();
      option_list.emplace_back(value.substr(start, end - start));
      start = end;
    }
    break;
  }
  option_list.insert(option_list.end(), arguments.begin(), arguments.end());
  return option_list;
}

OptionOutcome ProcessOptionList(const std::vector<std::string>& option_list, ScanContext& context,
                                ScanOptions& options) {
  if (OptionOutcome refused = CheckOutputFiles(option_list); refused.end_run) return refused;
  for (const std::string& item : option_list) {
    const OptionRow* row = FindRow(item);
    if (row == nullptr) {
      // Anything else, an unknown option such as "-q" too, is a file-name
      // pattern, possibly with a directory part.
      AddPatternArgument(options, item);
      continue;
    }
    const std::string value = row->prefix ? item.substr(row->text.size()) : std::string();
    switch (row->action) {
      case Action::kTwoLine: context.two_line = true; break;
      case Action::kIgnoreUnknown: options.ignore_unknown = true; break;
      case Action::kUsage: return EndWithScreen(Screen::kUsage);
      case Action::kSnesScreen: return EndWithScreen(Screen::kSnes);
      case Action::kGenesisScreen: return EndWithScreen(Screen::kGenesis);
      case Action::kGameBoyScreen: return EndWithScreen(Screen::kGameBoy);
      case Action::kNintendo64Screen: return EndWithScreen(Screen::kNintendo64);
      case Action::kZip: TurnOnArchive(options, kZip); break;
      case Action::kArj: TurnOnArchive(options, kArj); break;
      case Action::kLzh: TurnOnArchive(options, kLzh); break;
      case Action::kLha: TurnOnArchive(options, kLha); break;
      case Action::kRar: TurnOnArchive(options, kRar); break;
      case Action::kAllArchives:
        for (int kind = 0; kind < kArchiveKindCount; ++kind) {
          TurnOnArchive(options, static_cast<ArchiveKind>(kind));
        }
        break;
      case Action::kDiz: return EndWithError("The -diz option is not yet supported\n");
      case Action::kTempDirectory: options.temp_directory = value; break;
      case Action::kListingFile:
        // Only the first -out= of the whole list counts.
        if (!context.listing_file.open()) {
          options.listing_name = value;
          if (!OpenListingFile(context, value)) {
            return EndWithError("Could not open " + MessageText(value) + " for output\n");
          }
          NoteRunOutput(options, value);
        }
        break;
      case Action::kRecursive: options.recursive = true; break;
      case Action::kScanDirectory: SetScanDirectory(options, value); break;
      case Action::kDatabaseFile:
        // The first -db= opens the file; every one measures it and asks for
        // checksums.
        if (context.database_file == nullptr && !OpenDatabaseFile(context, value)) {
          return EndWithError("Could not open database file " + MessageText(value) + "\n");
        }
        context.database_size = static_cast<int64_t>(StreamLength(context.database_file));
        context.want_checksum = true;
        break;
      case Action::kExclude: options.exclude_patterns.push_back(value); break;
      case Action::kChecksum: context.want_checksum = true; break;
      case Action::kNoSummary: options.print_summary = false; break;
      case Action::kFullNames: options.full_names = true; break;
      case Action::kThreads:
        if (!ParseThreadCount(value, options.threads)) {
          static_assert(kMaximumThreads == 16, "the message names the limit");
          return EndWithError("The -threads= option takes a number from 1 to 16\n");
        }
        break;
      case Action::kComparisonFile:
        context.want_checksum = true;
        context.two_line = true;
        if (!OpenComparisonFile(context, value)) {
          return EndWithError("Could not open file " + MessageText(value) +
                              " (comparison file) for writing\n");
        }
        NoteRunOutput(options, value);
        break;
      case Action::kHelp: {
        // The help screen whole, as a program's --help gives it: no key wait.
        OptionOutcome help = EndWithScreen(Screen::kUsage);
        help.wait_for_key = false;
        return help;
      }
      case Action::kVersion: {
        OptionOutcome version;
        version.end_run = true;
        version.message = VersionLine("vornscan") + "\n";
        return version;
      }
    }
  }
  return OptionOutcome{};
}

OptionOutcome FinishOptionList(ScanContext& context, ScanOptions& options) {
  if (context.comparison_file.open()) {
    if (!context.listing_file.open()) {
      std::string ignored;
      CloseScanFiles(context, ignored);
      return EndWithError(
          "For creating comparison files, you must specify an output file with -out=filename\n");
    }
    WriteComparisonHead(context, options.listing_name);
  }
  if (options.include_patterns.empty()) options.include_patterns.push_back("*.*");
  if (options.scan_directory.empty()) options.scan_directory = "./";
  return OptionOutcome{};
}

std::string ListedName(const ScanOptions& options, const std::string& directory,
                       const std::string& name) {
  if (!options.full_names) return name;
  const std::string& top = options.scan_directory;
  const bool below_top = directory.compare(0, top.size(), top) == 0;
  return (below_top ? directory.substr(top.size()) : directory) + name;
}

NameLength ListedNameLength(const ScanOptions& options) {
  return options.full_names ? NameLength::kWhole : NameLength::kCut;
}

void SetScanDirectory(ScanOptions& options, const std::string& value) {
  options.scan_directory = value + "/";
}

void AddPatternArgument(ScanOptions& options, const std::string& argument) {
  // "vornscan roms", "roms/", "/abs/roms": a folder is scanned, not taken as a
  // pattern that no file matches.
  DirectoryEntry named;
  if (GetAttributes(argument, named) && named.directory) {
    options.scan_directory = argument.back() == '/' ? argument : argument + "/";
    return;
  }
  size_t slash = argument.rfind('/');
  if (slash == std::string::npos) {
    options.include_patterns.push_back(argument);
    return;
  }
  // The directory part, up to and including the last "/", becomes the scan
  // directory (for every pattern of the run); the rest is the pattern.
  options.scan_directory = argument.substr(0, slash + 1);
  options.include_patterns.push_back(argument.substr(slash + 1));
}

}  // namespace vorn

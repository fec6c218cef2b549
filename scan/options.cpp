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
#include "refdata/overwrite_check.h"
#include "refdata/text_clean.h"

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
  kSevenZip,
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
  kJsonFile,
  kQuiet,
  kDatFile,
  kStrict,
  kMissingFile,
  kFixdatFile,
};

// An item fits a row when it equals `text` (or, for a prefix row, begins with
// it; the value is the rest of the item), letters compared without case. The
// rows are tried in this order and the first that fits applies. A prefix
// row's option carries a value, which its refusal calls `value`.
struct OptionRow {
  std::string_view text;
  bool prefix;
  Action action;
  std::string_view value = {};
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
    {"-7z", false, Action::kSevenZip},
    {"-allarc", false, Action::kAllArchives},
    {"-diz", false, Action::kDiz},
    {"-temp=", true, Action::kTempDirectory, "NAME"},
    {"-out=", true, Action::kListingFile, "NAME"},
    {"-gb", false, Action::kGameBoyScreen},
    {"-n64", false, Action::kNintendo64Screen},
    {"-r", false, Action::kRecursive},
    {"-dir=", true, Action::kScanDirectory, "NAME"},
    {"-db=", true, Action::kDatabaseFile, "NAME"},
    {"-x=", true, Action::kExclude, "PATTERN"},
    {"-f", false, Action::kChecksum},
    {"-ns", false, Action::kNoSummary},
    {"-compfile=", true, Action::kComparisonFile, "NAME"},
    // The conventions every command-line program keeps.
    {"--help", false, Action::kHelp},
    {"--version", false, Action::kVersion},
    {"-fullnames", false, Action::kFullNames},
    {"-threads=", true, Action::kThreads, "N"},
    {"-json=", true, Action::kJsonFile, "NAME"},
    {"-quiet", false, Action::kQuiet},
    {"-dat=", true, Action::kDatFile, "NAME"},
    {"-strict", false, Action::kStrict},
    {"-missing=", true, Action::kMissingFile, "NAME"},
    {"-fixdat=", true, Action::kFixdatFile, "NAME"},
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

// The row of an option that takes a value, when `item` is its name alone
// ("-out" for "-out="): the value was given as the next item, or not at all.
const OptionRow* FindRowWithoutValue(std::string_view item) {
  for (const OptionRow& row : kOptionRows) {
    if (row.prefix && EqualsIgnoringCase(item, row.text.substr(0, row.text.size() - 1))) {
      return &row;
    }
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

RunEnd EndWithScreen(Screen screen) {
  RunEnd end;
  end.screen = screen;
  return end;
}

RunEnd EndWithRefusal(std::string message) {
  RunEnd end;
  end.refusal = Status::Failure(std::move(message));
  return end;
}

// An item that is no option as it stands: refused before any file is looked
// at. "-" alone is a name.
std::optional<RunEnd> RefusedItem(const std::string& item) {
  if (const OptionRow* row = FindRowWithoutValue(item)) {
    const std::string_view name = row->text.substr(0, row->text.size() - 1);
    RunEnd end = EndWithRefusal("The " + std::string(name) + " option takes a value: " +
                                std::string(row->text) + std::string(row->value) + "\n");
    end.before_files = true;
    return end;
  }
  if (item.size() > 1 && item[0] == '-') {
    RunEnd end = EndWithRefusal("Unknown option " + MessageText(item) + " (see -h)\n");
    end.before_files = true;
    return end;
  }
  return std::nullopt;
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

ParsedOptions ParseOptionList(const std::vector<std::string>& option_list,
                              const std::string& temp_directory) {
  ParsedOptions parsed;
  ScanOptions& options = parsed.options;
  options.temp_directory = temp_directory;
  bool listing_named = false;
  bool database_named = false;
  bool json_named = false;
  bool missing_named = false;
  bool fixdat_named = false;
  for (const std::string& item : option_list) {
    const OptionRow* row = FindRow(item);
    if (row == nullptr) {
      parsed.end = RefusedItem(item);
      if (parsed.end) break;
      // Anything else is a file-name pattern, possibly with a directory part,
      // or a folder to scan.
      const size_t patterns = options.include_patterns.size();
      AddPatternArgument(options, item);
      if (options.include_patterns.size() > patterns &&
          IsPlainName(options.include_patterns.back())) {
        parsed.names.push_back({item, options.include_patterns.back()});
      }
      continue;
    }
    const std::string value = row->prefix ? item.substr(row->text.size()) : std::string();
    switch (row->action) {
      case Action::kTwoLine: parsed.two_line = true; break;
      case Action::kIgnoreUnknown: options.ignore_unknown = true; break;
      case Action::kUsage: parsed.end = EndWithScreen(Screen::kUsage); break;
      case Action::kSnesScreen: parsed.end = EndWithScreen(Screen::kSnes); break;
      case Action::kGenesisScreen: parsed.end = EndWithScreen(Screen::kGenesis); break;
      case Action::kGameBoyScreen: parsed.end = EndWithScreen(Screen::kGameBoy); break;
      case Action::kNintendo64Screen: parsed.end = EndWithScreen(Screen::kNintendo64); break;
      case Action::kZip: TurnOnArchive(options, kZip); break;
      case Action::kArj: TurnOnArchive(options, kArj); break;
      case Action::kLzh: TurnOnArchive(options, kLzh); break;
      case Action::kLha: TurnOnArchive(options, kLha); break;
      case Action::kRar: TurnOnArchive(options, kRar); break;
      case Action::kSevenZip: TurnOnArchive(options, kSevenZip); break;
      case Action::kAllArchives:
        for (int kind = 0; kind < kArchiveKindCount; ++kind) {
          TurnOnArchive(options, static_cast<ArchiveKind>(kind));
        }
        break;
      case Action::kDiz:
        parsed.end = EndWithRefusal("The -diz option is not yet supported\n");
        break;
      case Action::kTempDirectory: options.temp_directory = value; break;
      case Action::kListingFile:
        // Only the first -out= of the whole list counts.
        if (!listing_named) {
          listing_named = true;
          options.listing_name = value;
          parsed.files.push_back({OptionFile::kListing, value});
        }
        break;
      case Action::kRecursive: options.recursive = true; break;
      case Action::kScanDirectory: SetScanDirectory(options, value); break;
      case Action::kDatabaseFile:
        // The first -db= names the file; every one asks for checksums.
        if (!database_named) {
          database_named = true;
          parsed.files.push_back({OptionFile::kDatabase, value});
        }
        parsed.want_checksum = true;
        break;
      case Action::kExclude: options.exclude_patterns.push_back(value); break;
      case Action::kChecksum: parsed.want_checksum = true; break;
      case Action::kNoSummary: options.print_summary = false; break;
      case Action::kFullNames: options.full_names = true; break;
      case Action::kQuiet: options.quiet = true; break;
      case Action::kJsonFile:
        // Only the first -json= of the whole list counts; "-" is standard output.
        if (!json_named) {
          json_named = true;
          if (value == "-") {
            parsed.json_to_standard_output = true;
          } else {
            parsed.files.push_back({OptionFile::kJson, value});
          }
        }
        break;
      case Action::kThreads:
        if (!ParseThreadCount(value, options.threads)) {
          static_assert(kMaximumThreads == 16, "the message names the limit");
          parsed.end = EndWithRefusal("The -threads= option takes a number from 1 to 16\n");
        }
        break;
      case Action::kComparisonFile:
        parsed.want_checksum = true;
        parsed.two_line = true;
        parsed.files.push_back({OptionFile::kComparison, value});
        break;
      case Action::kDatFile:
        // Every -dat= is read; each asks for checksums, as -db= does.
        parsed.files.push_back({OptionFile::kDat, value});
        parsed.want_checksum = true;
        break;
      case Action::kStrict: parsed.strict = true; break;
      case Action::kMissingFile:
        // As for -out=, the first counts.
        if (!missing_named) {
          missing_named = true;
          parsed.files.push_back({OptionFile::kMissing, value});
        }
        break;
      case Action::kFixdatFile:
        if (!fixdat_named) {
          fixdat_named = true;
          parsed.files.push_back({OptionFile::kFixdat, value});
        }
        break;
      case Action::kHelp:
        // The help screen whole, as a program's --help gives it: no key wait.
        parsed.end = EndWithScreen(Screen::kUsage);
        parsed.end->wait_for_key = false;
        break;
      case Action::kVersion: parsed.end = EndWithScreen(Screen::kVersion); break;
    }
    if (parsed.end) break;
  }
  return parsed;
}

Status CheckOutputFiles(const ParsedOptions& parsed) {
  const auto named = [&](OptionFile::Kind kind) {
    return std::any_of(parsed.files.begin(), parsed.files.end(),
                       [&](const OptionFile& file) { return file.kind == kind; });
  };
  if (!parsed.end && !named(OptionFile::kDat) &&
      (named(OptionFile::kMissing) || named(OptionFile::kFixdat))) {
    return Status::Failure("The -missing= and -fixdat= options need a -dat= file\n");
  }
  // Only -compfile= may name one file twice: each replaces the one before.
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  std::vector<std::string> comparisons;
  for (const OptionFile& file : parsed.files) {
    switch (file.kind) {
      case OptionFile::kListing:
      case OptionFile::kJson:
      case OptionFile::kMissing:
      case OptionFile::kFixdat: outputs.push_back(file.name); break;
      case OptionFile::kDatabase:
      case OptionFile::kDat: inputs.push_back(file.name); break;
      case OptionFile::kComparison: comparisons.push_back(file.name); break;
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
    case OutputClash::kNone: break;
    case OutputClash::kInput:
      return Status::Failure("Output file " + MessageText(check.output) +
                             " is also an input file\n");
    case OutputClash::kOtherOutput:
      return Status::Failure("Output file " + MessageText(check.output) +
                             " is also another output file\n");
  }
  // A scan with archives empties the scratch directory, whatever lies in it:
  // no output of any run may be put there.
  const ScanOptions& options = parsed.options;
  const std::string scratch = options.temp_directory + "/" + kScratchDirectoryName;
  for (const OptionFile& file : parsed.files) {
    OutputKind kind = OutputKind::kListing;
    switch (file.kind) {
      case OptionFile::kDatabase:
      case OptionFile::kDat: continue;
      case OptionFile::kListing: kind = OutputKind::kListing; break;
      case OptionFile::kJson: kind = OutputKind::kJsonLines; break;
      case OptionFile::kComparison: kind = OutputKind::kComparison; break;
      case OptionFile::kMissing: kind = OutputKind::kMissingList; break;
      case OptionFile::kFixdat: kind = OutputKind::kFixdat; break;
    }
    if (LiesInFolder(file.name, scratch)) {
      return Status::Failure("Output file " + MessageText(file.name) +
                             " is inside the temp folder\n");
    }
    if (Status may = CheckOverwrite(file.name, kind); !may) return may;
  }
  return Status();
}

Status OpenOptionFiles(ParsedOptions& parsed, ScanSettings& settings, ScanOutput& output,
                       DatLoading& dats) {
  settings.two_line = parsed.two_line;
  settings.want_checksum = parsed.want_checksum;
  settings.strict = parsed.strict;
  std::vector<std::string> dat_names;
  for (const OptionFile& file : parsed.files) {
    if (file.kind == OptionFile::kDat) dat_names.push_back(file.name);
  }
  if (!dat_names.empty()) {
    // Any DAT asks for the CRC-32 (and -strict for what its catalog needs).
    settings.digests.crc32 = true;
    dats.Start(std::move(dat_names), settings);
  }
  size_t dats_before = 0;  // the DATs named before the file being opened
  for (const OptionFile& file : parsed.files) {
    Status opened;
    switch (file.kind) {
      case OptionFile::kListing: opened = OpenListingFile(output, file.name); break;
      case OptionFile::kDatabase: opened = OpenDatabaseFile(settings, file.name); break;
      case OptionFile::kComparison: opened = OpenComparisonFile(output, file.name); break;
      case OptionFile::kJson: opened = OpenJsonFile(output, file.name); break;
      case OptionFile::kDat: ++dats_before; continue;
      case OptionFile::kMissing: opened = OpenMissingFile(output, file.name); break;
      case OptionFile::kFixdat: opened = OpenFixdatFile(output, file.name); break;
    }
    if (!opened) {
      // A DAT named before it that could not be read ends the opening first.
      if (dats.pending() && dats.FailedAt() < dats_before) return dats.Finish(settings, output);
      return opened;
    }
    if (file.kind != OptionFile::kDatabase) NoteRunOutput(parsed.options, file.name);
  }
  return Status();
}

Status OpenOptionFiles(ParsedOptions& parsed, ScanSettings& settings, ScanOutput& output) {
  DatLoading dats;
  Status opened = OpenOptionFiles(parsed, settings, output, dats);
  Status loaded = dats.Finish(settings, output);
  return opened ? loaded : opened;
}

Status FinishOptionList(ParsedOptions& parsed, ScanSettings& settings, ScanOutput& output) {
  ScanOptions& options = parsed.options;
  if (output.comparison_file.open()) {
    if (!output.listing_file.open()) {
      // Every file is closed first, and no target is replaced.
      Status closed = CloseScanFiles(output, settings, false);
      (void)closed;
      return Status::Failure(
          "For creating comparison files, you must specify an output file with -out=filename\n");
    }
    WriteComparisonHead(output, options.listing_name);
  }
  if (options.include_patterns.empty()) options.include_patterns.push_back("*.*");
  if (options.scan_directory.empty()) options.scan_directory = "./";
  settings.listing_file = output.listing_file.open();
  settings.comparison_file = output.comparison_file.open();
  settings.json = output.json_file.open() || parsed.json_to_standard_output;
  // A JSON object carries the CRC-32 that DAT files list whenever it carries
  // the checksum: both are taken in the one pass over the image.
  if (settings.json && settings.want_checksum) settings.digests.crc32 = true;
  if (parsed.json_to_standard_output) {
    output.json_on_standard_output = true;
    options.print_summary = false;
  }
  return Status();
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

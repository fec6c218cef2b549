/*
 * Runs an option list through its stages: environment and arguments become one list,
 * ProcessOptionList turns its items into fields of a ScanContext and a ScanOptions, and
 * FinishOptionList fills in what is left. The table tests make fresh objects for every case, so a
 * setting cannot leak from one row to the next. Tests that open files work in a TempDir and look
 * at both the context's open files and the disk. Where contents are read back, CloseScanFiles
 * comes first, because written text may still be held in a buffer.
 */
#include "scan/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "listing/listing_output.h"
#include "listing/scan_files.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::FileExists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

using Items = std::vector<std::string>;

// The value is cut by position, not at the equals sign. "VORNSCANNER=-l -r" matches on its first
// eight letters, loses nine characters and leaves "ER=-l -r", which splits into "ER=-l" and "-r".
// "VORNSCAN" and "VORNSCAN=" have nothing after the ninth character, so they add no items.
TEST(AssembleOptionList, TakesTheFirstVornscanEntryThenTheCommandLine) {
  struct Case {
    Items environment;
    Items arguments;
    Items expected;
  };
  const Case cases[] = {
      {{"HOME=/root"}, {"-ns", "*.smc"}, {"-ns", "*.smc"}},
      // A run of spaces is one separator; leading and trailing ones give nothing.
      {{"VORNSCAN=  -l  -i "}, {"-ns"}, {"-l", "-i", "-ns"}},
      {{"VornScan=-f"}, {}, {"-f"}},
      // Only the space separates.
      {{"VORNSCAN=-l\t-i"}, {}, {"-l\t-i"}},
      // A longer name counts too, and its value still starts at the tenth character.
      {{"VORNSCANX=-l"}, {}, {"=-l"}},
      {{"VORNSCANNER=-l -r"}, {}, {"ER=-l", "-r"}},
      // The first match in environment order wins; the rest are not read.
      {{"PATH=/bin", "vornscan=-a", "VORNSCAN=-b"}, {"-c"}, {"-a", "-c"}},
      {{"VORNSCAN="}, {"-r"}, {"-r"}},
      {{"VORNSCAN"}, {"-r"}, {"-r"}},
      {{"VORNSCA=-l", "XVORNSCAN=-l"}, {}, {}},
  };
  for (const Case& c : cases) {
    // The label takes the last environment entry, so each case must have at least one: back() on
    // an empty vector is undefined.
    EXPECT_EQ(AssembleOptionList(c.environment, c.arguments), c.expected)
        << "environment " << c.environment.back();
  }
}

// The entry is 412 characters long: nine for the name and equals sign, three for "-l " and 400 for
// the pattern. A fixed-size buffer or a length limit in the splitting would show here as a
// shortened second item.
TEST(AssembleOptionList, KeepsLongValuesWhole) {
  std::string pattern(400, 'a');
  Items list = AssembleOptionList({"VORNSCAN=-l " + pattern}, {});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], pattern);
}

// The settings that an option list leaves, as one comparable text.
std::string Settings(const ScanContext& context, const ScanOptions& options,
                     const OptionOutcome& outcome) {
  // The order of the parts is fixed here and does not follow the items: "-R -F -Ns -I" reads
  // "checksum ignore recursive no_summary ". Each part before the end(...) one carries a trailing
  // space, which the expected texts must carry too.
  std::string text;
  auto flag = [&text](bool on, const char* name) {
    if (on) text += std::string(name) + " ";
  };
  flag(context.two_line, "two_line");
  flag(context.want_checksum, "checksum");
  flag(options.ignore_unknown, "ignore");
  flag(options.recursive, "recursive");
  flag(!options.print_summary, "no_summary");
  flag(options.full_names, "full_names");
  // Indexed by ArchiveKind value, so the names must stand in that enum's order and number
  // kArchiveKindCount; a new kind needs a name here, or the loop reads past the array.
  const char* kinds[] = {"zip", "lha", "lzh", "arj", "rar"};
  for (int kind = 0; kind < kArchiveKindCount; ++kind)
    flag(options.archive_kinds[kind], kinds[kind]);
  flag(options.any_archive, "any_archive");
  // "TEMP" is a marker that the caller stores before processing. The directory is printed only
  // when an option changed it, which lets an empty "-temp=" show up as "temp= ".
  if (options.temp_directory != "TEMP") text += "temp=" + options.temp_directory + " ";
  for (const std::string& p : options.exclude_patterns) text += "x=" + p + " ";
  for (const std::string& p : options.include_patterns) text += "pattern=" + p + " ";
  if (!options.scan_directory.empty()) text += "dir=" + options.scan_directory + " ";
  if (outcome.end_run) {
    // Follows the order of the Screen enum, whose value is the index; "sega" is the entry for
    // kGenesis.
    const char* screens[] = {"none", "usage", "snes", "sega", "gb", "n64"};
    text += "end(" + std::to_string(outcome.exit_status) + "," +
            screens[static_cast<int>(outcome.screen)] + "," + outcome.message + ")";
  }
  return text;
}

// One call on the scan options. A case lists several to show how a later one acts on what the
// earlier ones left.
struct Step {
  bool dir_option;  // -dir=value, else a bare argument
  std::string value;
};

TEST(ScanDirectoryRules, DirectoryAndPatternsFromTheOptionList) {
  struct Case {
    std::vector<Step> steps;
    std::string directory;
    std::vector<std::string> patterns;
  };
  const Case cases[] = {
      {{{true, "roms"}}, "roms/", {}},
      // The value is taken whole, "/" or not at its end.
      {{{true, "roms/"}}, "roms//", {}},
      {{{true, "/"}}, "//", {}},
      // No drive letters on this host: "c:snes" is an ordinary relative name.
      {{{true, "c:snes"}}, "c:snes/", {}},
      {{{false, "*.smc"}}, "", {"*.smc"}},
      {{{false, "roms/*.smc"}}, "roms/", {"*.smc"}},
      {{{false, "/data/roms/snes/*.SMC"}}, "/data/roms/snes/", {"*.SMC"}},
      {{{false, "roms/"}}, "roms/", {""}},
      {{{false, "c:*.smc"}}, "", {"c:*.smc"}},
      {{{false, "a\\b\\*.smc"}}, "", {"a\\b\\*.smc"}},
      // One scan directory for the run: the last one given counts.
      {{{false, "first/*.smc"}, {false, "second/*.bin"}}, "second/", {"*.smc", "*.bin"}},
      {{{false, "first/*.smc"}, {true, "other"}, {false, "*.bin"}}, "other/", {"*.smc", "*.bin"}},
      {{{true, "other"}, {false, "first/*.smc"}}, "first/", {"*.smc"}},
  };
  for (const Case& c : cases) {
    // Shared by all steps of a case: the directory is overwritten by each step that names one,
    // while the patterns add up.
    ScanOptions options;
    for (const Step& step : c.steps) {
      if (step.dir_option) {
        SetScanDirectory(options, step.value);
      } else {
        AddPatternArgument(options, step.value);
      }
    }
    EXPECT_EQ(options.scan_directory, c.directory) << c.steps.back().value;
    EXPECT_EQ(options.include_patterns, c.patterns) << c.steps.back().value;
  }
}

// An option without a value must equal its row, so "-fullnames=" and "-f=" fall through to
// patterns, and "-out" does so because its row includes the equals sign. None of these cases opens
// a file.
TEST(ProcessOptionList, EachRowInOrderIgnoringCase) {
  struct Case {
    Items items;
    std::string expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{"-l", "-L", "-i"}, "two_line ignore "},
      {{"-R", "-F", "-Ns", "-I"}, "checksum ignore recursive no_summary "},
      {{"-FULLNAMES", "-fullnames"}, "full_names "},
      {{"-fullname", "-fullnames="}, "pattern=-fullname pattern=-fullnames= "},
      {{"-zip"}, "zip any_archive "},
      {{"-RAR", "-lzh"}, "lzh rar any_archive "},
      {{"-arj", "-lha"}, "lha arj any_archive "},
      {{"-AllArc"}, "zip lha lzh arj rar any_archive "},
      // Screens end the list at once: later items are not read.
      {{"-l", "-h", "-i"}, "two_line end(0,usage,)"},
      {{"-?", "-diz"}, "end(0,usage,)"},
      {{"-SNES", "-l"}, "end(0,snes,)"},
      {{"-sega"}, "end(0,sega,)"},
      {{"-r", "-GB"}, "recursive end(0,gb,)"},
      {{"-n64"}, "end(0,n64,)"},
      {{"-diz", "-h"}, "end(1,none,The -diz option is not yet supported\n)"},
      // The last -temp= wins; the value is taken as it stands, empty too.
      {{"-temp=/a", "-TEMP=/b/C"}, "temp=/b/C "},
      {{"-temp="}, "temp= "},
      {{"-x=*.txt", "-X=*.2", "-x="}, "x=*.txt x=*.2 x= "},
      // Whole options must match whole; anything else is a pattern.
      {{"-out", "-q", "-lx", "-h2", "-", "-f="},
       "pattern=-out pattern=-q pattern=-lx pattern=-h2 "
       "pattern=- pattern=-f= "},
      {{"-dir=roms", "-DIR=/games"}, "dir=/games/ "},
      {{"roms/*.smc", "*.gb"}, "pattern=*.smc pattern=*.gb dir=roms/ "},
  };
  for (const Case& c : cases) {
    ScanContext context;
    ScanOptions options;
    // Must be set before the list is processed, or Settings could not tell an untouched directory
    // from one given by -temp=.
    options.temp_directory = "TEMP";
    OptionOutcome outcome = ProcessOptionList(c.items, context, options);
    EXPECT_EQ(Settings(context, options, outcome), c.expected)
        << "items starting " << (c.items.empty() ? "" : c.items.front());
    std::string ignored;
    CloseScanFiles(context, ignored);
  }
}

TEST(ProcessOptionList, OnlyTheFirstListingFileCounts) {
  TempDir dir;
  ScanContext context;
  ScanOptions options;
  // "/" binds tighter than "+", so the path is joined first and the option's text is put in front
  // of it.
  OptionOutcome outcome =
      ProcessOptionList({"-OUT=" + dir / "a.txt", "-out=" + dir / "b.txt"}, context, options);
  EXPECT_FALSE(outcome.end_run);
  EXPECT_EQ(options.listing_name, dir / "a.txt");
  EXPECT_EQ(context.listing_file.name, dir / "a.txt");
  EXPECT_TRUE(context.listing_file.open());
  // The second -out= is passed over while a listing file is open, so its file is not even created.
  EXPECT_FALSE(FileExists(dir / "b.txt"));
  std::string message;
  EXPECT_TRUE(CloseScanFiles(context, message));
  EXPECT_FALSE(context.listing_file.open());
}

TEST(ProcessOptionList, ListingFileIsTruncatedAndWrittenInBinary) {
  TempDir dir;
  WriteFile(dir / "list.txt", "old contents");
  ScanContext context;
  ScanOptions options;
  ProcessOptionList({"-out=" + dir / "list.txt"}, context, options);
  AddEntryLine(context, "line");
  AppendEntry(context);
  std::string message;
  EXPECT_TRUE(CloseScanFiles(context, message));
  EXPECT_EQ(ReadFile(dir / "list.txt"), "line\r\n");
}

TEST(ProcessOptionList, FilesThatCannotBeOpenedEndTheRun) {
  // (The messages themselves are checked end to end in scan/messages_test.cpp.)
  TempDir dir;
  const std::string missing = dir / "no/such/file";
  // The parent folders of the missing path do not exist, so creating a file there fails just as
  // reading one does. The last item names a folder as the database.
  for (const std::string& item :
       {"-out=" + missing, "-db=" + missing, "-compfile=" + missing, "-db=" + dir.path()}) {
    ScanContext context;
    ScanOptions options;
    // The items around the failing one show where reading stops: "-l" has already taken effect,
    // "-r" is not reached.
    OptionOutcome outcome = ProcessOptionList({"-l", item, "-r"}, context, options);
    EXPECT_TRUE(outcome.end_run) << item;
    EXPECT_EQ(outcome.exit_status, 1) << item;
    EXPECT_NE(outcome.message, "") << item;
    EXPECT_TRUE(context.two_line);
    EXPECT_FALSE(options.recursive) << "items after the failing one are not read";
    std::string ignored;
    CloseScanFiles(context, ignored);
  }
}

TEST(ProcessOptionList, EveryDatabaseOptionMeasuresTheFirstFile) {
  TempDir dir;
  WriteFile(dir / "all.db", std::string(70, 'x'));
  WriteFile(dir / "other.db", std::string(35, 'y'));
  ScanContext context;
  ScanOptions options;
  OptionOutcome outcome = ProcessOptionList(
      {"-db=" + dir / "all.db", "-DB=" + dir / "other.db", "-db=" + dir / "missing.db"}, context,
      options);
  EXPECT_FALSE(outcome.end_run);
  ASSERT_NE(context.database_file, nullptr);
  // 70 is the length of all.db; 35 would mean that other.db had been opened instead. The missing
  // third file is no error, since an open database keeps later names from being opened.
  EXPECT_EQ(context.database_size, 70);
  EXPECT_TRUE(context.want_checksum);
  EXPECT_FALSE(context.two_line);
  std::string message;
  EXPECT_TRUE(CloseScanFiles(context, message));
  EXPECT_EQ(context.database_file, nullptr);
}

TEST(ProcessOptionList, LaterComparisonFileReplacesTheEarlierOne) {
  TempDir dir;
  ScanContext context;
  ScanOptions options;
  OptionOutcome outcome =
      ProcessOptionList({"-compfile=" + dir / "first.cmp", "-out=" + dir / "list.txt",
                         "-COMPFILE=" + dir / "second.cmp"},
                        context, options);
  EXPECT_FALSE(outcome.end_run);
  EXPECT_TRUE(context.two_line);
  EXPECT_TRUE(context.want_checksum);
  outcome = FinishOptionList(context, options);
  EXPECT_FALSE(outcome.end_run);
  std::string message;
  EXPECT_TRUE(CloseScanFiles(context, message));
  // The earlier file stays on disk but empty: the head is written by FinishOptionList, when only
  // the second file is still open.
  EXPECT_EQ(ReadFile(dir / "first.cmp"), "");
  // The length 9 keeps the closing zero byte, at which a string built from the literal alone would
  // stop. The head holds the listing's name without its directory.
  EXPECT_EQ(ReadFile(dir / "second.cmp"), std::string("list.txt\0", 9));
}

TEST(FinishOptionList, ComparisonFileNeedsAListingFile) {
  TempDir dir;
  ScanContext context;
  ScanOptions options;
  ProcessOptionList({"-compfile=" + dir / "cmp.dat", "-db=" + dir / "cmp.dat"}, context, options);
  OptionOutcome outcome = FinishOptionList(context, options);
  EXPECT_TRUE(outcome.end_run);
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.message,
            "For creating comparison files, you must specify an output file with -out=filename\n");
  EXPECT_FALSE(context.comparison_file.open());
  EXPECT_EQ(context.database_file, nullptr);
  EXPECT_TRUE(FileExists(dir / "cmp.dat"));
}

// The two defaults are filled in separately, each only when its own field is empty.
TEST(FinishOptionList, DefaultPatternAndDirectoryOnlyWhenNoneGiven) {
  ScanContext context;
  ScanOptions options;
  EXPECT_FALSE(FinishOptionList(context, options).end_run);
  EXPECT_EQ(options.include_patterns, Items{"*.*"});
  EXPECT_EQ(options.scan_directory, "./");

  ScanOptions given;
  given.include_patterns = {"*.smc"};
  given.scan_directory = "roms/";
  FinishOptionList(context, given);
  EXPECT_EQ(given.include_patterns, Items{"*.smc"});
  EXPECT_EQ(given.scan_directory, "roms/");
}

}  // namespace
}  // namespace vorn

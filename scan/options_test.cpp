/*
 * Checks the way from environment and command line to settings and open files, stage by stage:
 * items are joined, parsed into ParsedOptions, checked for an output that is also an input, opened
 * in list order, and finished with defaults. The parser's table compares a whole result as one
 * string built by Settings. Tests that open files go through Open, which keeps the order parse,
 * check, open, and hold the result in OpenedFiles, whose destructor closes it. Each of them works
 * in its own TempDir, so none sees another's files.
 */
#include "scan/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "listing/scan_files.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::FileExists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

using Items = std::vector<std::string>;

// Environment items come before those of the command line. Where a later stage lets the last value
// count, as for -temp=, the command line therefore wins; where the first counts, as for -out=, the
// environment does.
TEST(AssembleOptionList, TakesTheFirstVornscanEntryThenTheCommandLine) {
  struct Case {
    Items environment;
    Items arguments;
    Items expected;
  };
  // The value is cut at a fixed place, not at "=". VORNSCANNER=-l -r loses its first nine
  // characters, VORNSCANN, which leaves "ER=-l" and "-r". VORNSCAN= has nothing after those nine,
  // so it adds no item.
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
    // The failure text reads environment.back(), so each row needs at least one environment entry,
    // even one that does not match.
    EXPECT_EQ(AssembleOptionList(c.environment, c.arguments), c.expected)
        << "environment " << c.environment.back();
  }
}

// The value is 403 characters long: "-l", a space and 400 letters. A fixed buffer shorter than
// that would cut the pattern and fail the comparison.
TEST(AssembleOptionList, KeepsLongValuesWhole) {
  std::string pattern(400, 'a');
  Items list = AssembleOptionList({"VORNSCAN=-l " + pattern}, {});
  // Stops the test on a wrong count, since list[1] would read past the end of a shorter list.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], pattern);
}

// The settings that an option list leaves, as one comparable text.
std::string Settings(const ParsedOptions& parsed) {
  // Only what differs from the defaults is written, in the fixed order below and not in the order
  // of the options, so an empty list gives "". Each entry ends with a space except end(...), which
  // comes last: -l -h gives "two_line end(0,usage,)".
  const ScanOptions& options = parsed.options;
  std::string text;
  auto flag = [&text](bool on, const char* name) {
    if (on) text += std::string(name) + " ";
  };
  flag(parsed.two_line, "two_line");
  flag(parsed.want_checksum, "checksum");
  flag(options.ignore_unknown, "ignore");
  flag(options.recursive, "recursive");
  // Negated because the summary is on by default; the word appears only after -ns.
  flag(!options.print_summary, "no_summary");
  flag(options.full_names, "full_names");
  // Indexed by archive kind, so the names must stand in the order of that enumeration. A new kind
  // needs a name here too, or the loop would read past the array.
  const char* kinds[] = {"zip", "lha", "lzh", "arj", "rar", "7z"};
  for (int kind = 0; kind < kArchiveKindCount; ++kind)
    flag(options.archive_kinds[kind], kinds[kind]);
  flag(options.any_archive, "any_archive");
  // "TEMP" is the default that the tests pass to ParseOptionList; the two must stay equal, or
  // every row would show a temp= entry. An empty -temp= differs from it and shows as "temp= ".
  if (options.temp_directory != "TEMP") text += "temp=" + options.temp_directory + " ";
  for (const std::string& p : options.exclude_patterns) text += "x=" + p + " ";
  for (const std::string& p : options.include_patterns) text += "pattern=" + p + " ";
  if (!options.scan_directory.empty()) text += "dir=" + options.scan_directory + " ";
  // Stands in the order of the values of OptionFile's kind, which is used directly as the index.
  const char* kinds_of_file[] = {"out", "db", "compfile"};
  for (const OptionFile& file : parsed.files) {
    text += std::string(kinds_of_file[file.kind]) + "=" + file.name + " ";
  }
  if (parsed.end) {
    // Stands in the order of the Screen values; a value put in the middle of that enumeration
    // shifts every name after it.
    const char* screens[] = {"none", "usage", "snes", "sega", "gb", "n64", "version"};
    // The first field is 0 when a screen ends the run and 1 when a refusal does. -diz gives 1,
    // "none" and its message; -h gives 0, "usage" and an empty message.
    text += "end(" + std::to_string(parsed.end->refusal.ok() ? 0 : 1) + "," +
            screens[static_cast<int>(parsed.end->screen)] + "," + parsed.end->refusal.message() +
            ")";
  }
  return text;
}

// A run's files as the driver opens them, closed when it goes.
struct OpenedFiles {
  // Also runs after tests that have closed the files themselves, so CloseScanFiles has to accept
  // files that are already closed. Tests declare their TempDir before this object, so the files
  // are closed before the directory object is destroyed.
  ~OpenedFiles() { (void)CloseScanFiles(output, settings); }
  ScanSettings settings;
  ScanOutput output;
};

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
    // Fresh for each row, because both calls below add to or overwrite what earlier steps left.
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

// Covers the rules that depend on order: repeated switches act once, the last -temp= and -dir=
// count, the first -out= and -db= count, and reading stops at the first screen or refusal. What
// was read before that point stays in the result.
TEST(ParseOptionList, EachRowInOrderIgnoringCase) {
  struct Case {
    Items items;
    std::string expected;
  };
  // -compfile= switches on both two_line and checksum, which is why the row with six file options
  // begins with those words although neither -l nor -f is given. In the row with the escape
  // character, the message shows "?" in its place, so the control byte does not reach the
  // terminal.
  const Case cases[] = {
      {{}, ""},
      {{"-l", "-L", "-i"}, "two_line ignore "},
      {{"-R", "-F", "-Ns", "-I"}, "checksum ignore recursive no_summary "},
      {{"-FULLNAMES", "-fullnames"}, "full_names "},
      {{"-zip"}, "zip any_archive "},
      {{"-RAR", "-lzh"}, "lzh rar any_archive "},
      {{"-arj", "-lha"}, "lha arj any_archive "},
      {{"-7Z"}, "7z any_archive "},
      {{"-AllArc"}, "zip lha lzh arj rar 7z any_archive "},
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
      // Whole options must match whole; "-" alone is a name, anything else
      // that begins with "-" is refused before any file is looked at.
      {{"-", "x-y", "-fullname"},
       "pattern=- pattern=x-y end(1,none,Unknown option -fullname (see -h)\n)"},
      {{"-l", "--recursive", "-h"}, "two_line end(1,none,Unknown option --recursive (see -h)\n)"},
      {{"-q"}, "end(1,none,Unknown option -q (see -h)\n)"},
      {{"-fullnames="}, "end(1,none,Unknown option -fullnames= (see -h)\n)"},
      {{"-f="}, "end(1,none,Unknown option -f= (see -h)\n)"},
      {{"-h2"}, "end(1,none,Unknown option -h2 (see -h)\n)"},
      {{"-\x1b[2J"}, "end(1,none,Unknown option -?[2J (see -h)\n)"},
      // An option that takes a value, given without "=".
      {{"-out", "list.txt"}, "end(1,none,The -out option takes a value: -out=NAME\n)"},
      {{"-OUT"}, "end(1,none,The -out option takes a value: -out=NAME\n)"},
      {{"-db", "all.db"}, "end(1,none,The -db option takes a value: -db=NAME\n)"},
      {{"-temp"}, "end(1,none,The -temp option takes a value: -temp=NAME\n)"},
      {{"-dir"}, "end(1,none,The -dir option takes a value: -dir=NAME\n)"},
      {{"-compfile"}, "end(1,none,The -compfile option takes a value: -compfile=NAME\n)"},
      {{"-x"}, "end(1,none,The -x option takes a value: -x=PATTERN\n)"},
      {{"-threads", "4"}, "end(1,none,The -threads option takes a value: -threads=N\n)"},
      {{"-dir=roms", "-DIR=/games"}, "dir=/games/ "},
      {{"roms/*.smc", "*.gb"}, "pattern=*.smc pattern=*.gb dir=roms/ "},
      // Files in list order: the first -out= and -db=, every -compfile=.
      {{"-compfile=c1", "-out=a", "-db=d", "-OUT=b", "-DB=e", "-compfile=c2"},
       "two_line checksum compfile=c1 out=a db=d compfile=c2 "},
      // Nothing after the item that ends the run is read, files neither.
      {{"-out=a", "--version", "-out=b", "-l"}, "out=a end(0,version,)"},
      {{"-threads=17", "-out=a"}, "end(1,none,The -threads= option takes a number from 1 to 16\n)"},
  };
  for (const Case& c : cases) {
    // The expected texts rely on "TEMP" being the default temp directory, since Settings leaves
    // that value out.
    EXPECT_EQ(Settings(ParseOptionList(c.items, "TEMP")), c.expected)
        << "items starting " << (c.items.empty() ? "" : c.items.front());
  }
}

// Parses `items` and opens their files as the driver does.
Status Open(const Items& items, ParsedOptions& parsed, OpenedFiles& files) {
  parsed = ParseOptionList(items, "TEMP");
  // Must come before the opening: opening a listing file truncates it, so an output that names an
  // input would destroy that input before it was read.
  if (Status checked = CheckOutputFiles(parsed); !checked) return checked;
  return OpenOptionFiles(parsed, files.settings, files.output);
}

// The parser drops the second -out=, so b.txt is not even created. Option names ignore case here
// too: -OUT= counts as the first.
TEST(OpenOptionFiles, OnlyTheFirstListingFileCounts) {
  TempDir dir;
  ParsedOptions parsed;
  OpenedFiles files;
  EXPECT_TRUE(Open({"-OUT=" + dir / "a.txt", "-out=" + dir / "b.txt"}, parsed, files).ok());
  EXPECT_EQ(parsed.options.listing_name, dir / "a.txt");
  EXPECT_EQ(files.output.listing_file.name, dir / "a.txt");
  EXPECT_TRUE(files.output.listing_file.open());
  EXPECT_FALSE(FileExists(dir / "b.txt"));
  EXPECT_TRUE(CloseScanFiles(files.output, files.settings).ok());
  EXPECT_FALSE(files.output.listing_file.open());
}

TEST(OpenOptionFiles, ListingFileIsTruncatedAndWrittenInBinary) {
  TempDir dir;
  // Longer than the new text, twelve characters against six, so anything left from a file not
  // truncated would show in the comparison.
  WriteFile(dir / "list.txt", "old contents");
  ParsedOptions parsed;
  OpenedFiles files;
  ASSERT_TRUE(Open({"-out=" + dir / "list.txt"}, parsed, files).ok());
  RenderedEntry entry;
  // The carriage return must come back exactly once; a text mode that translates line ends would
  // change these bytes.
  entry.listing = "line\r\n";
  AppendEntry(files.output, entry);
  EXPECT_TRUE(CloseScanFiles(files.output, files.settings).ok());
  EXPECT_EQ(ReadFile(dir / "list.txt"), "line\r\n");
}

TEST(OpenOptionFiles, FileThatCannotBeOpenedEndsTheOpeningThere) {
  // (The messages themselves are checked end to end in scan/messages_test.cpp.)
  TempDir dir;
  // Its parent directories do not exist, so it can be neither read nor created, which makes one
  // path fail for all three kinds of file.
  const std::string missing = dir / "no/such/file";
  for (const std::string& item :
       {"-out=" + missing, "-db=" + missing, "-compfile=" + missing, "-db=" + dir.path()}) {
    ParsedOptions parsed;
    OpenedFiles files;
    // The failing item stands between two that would succeed, so the test sees both sides: what
    // was opened before stays open, and what follows is not reached.
    Status status = Open(
        {"-compfile=" + dir / "before.cmp", item, "-compfile=" + dir / "after.cmp"}, parsed, files);
    EXPECT_FALSE(status.ok()) << item;
    EXPECT_NE(status.message(), "") << item;
    // A later comparison file would replace the earlier one, so finding before.cmp here shows that
    // the opening stopped. It holds too when the failing item is itself a -compfile=.
    EXPECT_EQ(files.output.comparison_file.name, dir / "before.cmp") << item;
    EXPECT_TRUE(files.output.comparison_file.open()) << item;
    EXPECT_FALSE(FileExists(dir / "after.cmp")) << "files after the failing one are not opened";
  }
}

// The two databases differ in size, 70 and 35 bytes, so the measured size tells which one was
// opened. missing.db does not exist, yet the opening succeeds, because database options after the
// first are not opened.
TEST(OpenOptionFiles, EveryDatabaseOptionAsksForChecksumsAndTheFirstIsMeasured) {
  TempDir dir;
  WriteFile(dir / "all.db", std::string(70, 'x'));
  WriteFile(dir / "other.db", std::string(35, 'y'));
  ParsedOptions parsed;
  OpenedFiles files;
  EXPECT_TRUE(
      Open({"-db=" + dir / "all.db", "-DB=" + dir / "other.db", "-db=" + dir / "missing.db"},
           parsed, files)
          .ok());
  ASSERT_TRUE(files.settings.database_file);
  EXPECT_EQ(files.settings.database_size, 70);
  EXPECT_TRUE(files.settings.want_checksum);
  // -db= asks for checksums but not for the two-line listing, unlike -compfile=.
  EXPECT_FALSE(files.settings.two_line);
  EXPECT_TRUE(CloseScanFiles(files.output, files.settings).ok());
  // Closing also clears the database in the settings, so no later code can use a closed file
  // through them.
  EXPECT_FALSE(files.settings.database_file);
}

TEST(OpenOptionFiles, LaterComparisonFileReplacesTheEarlierOne) {
  TempDir dir;
  ParsedOptions parsed;
  OpenedFiles files;
  EXPECT_TRUE(Open({"-compfile=" + dir / "first.cmp", "-out=" + dir / "list.txt",
                    "-COMPFILE=" + dir / "second.cmp"},
                   parsed, files)
                  .ok());
  EXPECT_TRUE(files.settings.two_line);
  EXPECT_TRUE(files.settings.want_checksum);
  EXPECT_TRUE(FinishOptionList(parsed, files.settings, files.output).ok());
  EXPECT_TRUE(files.settings.listing_file);
  EXPECT_TRUE(files.settings.comparison_file);
  EXPECT_TRUE(CloseScanFiles(files.output, files.settings).ok());
  EXPECT_EQ(ReadFile(dir / "first.cmp"), "");
  // The length is given because the text holds a zero byte, at which a plain literal would end:
  // eight characters of "list.txt" plus the zero make 9. Only the name is stored, without the
  // directory given to -out=.
  EXPECT_EQ(ReadFile(dir / "second.cmp"), std::string("list.txt\0", 9));
}

// Nothing is opened here: the check works on the parsed list alone, so a conflict is found while
// both files are still untouched.
TEST(CheckOutputFiles, OnlyTheFilesBeforeTheItemThatEndsTheRunAreChecked) {
  TempDir dir;
  WriteFile(dir / "all.db", std::string(35, 'x'));
  const std::string db = "-db=" + dir / "all.db";
  const std::string out = "-out=" + dir / "all.db";
  EXPECT_EQ(CheckOutputFiles(ParseOptionList({db, out}, "TEMP")).message(),
            "Output file " + dir / "all.db" + " is also an input file\n");
  // A refused -threads= ends the run before the -out= after it is looked at.
  ParsedOptions refused = ParseOptionList({db, "-threads=0", out}, "TEMP");
  // The check passes because the -out= was never put in the list. The refusal is kept in `end`, so
  // a caller has to look there as well.
  EXPECT_TRUE(CheckOutputFiles(refused).ok());
  ASSERT_TRUE(refused.end);
  EXPECT_FALSE(refused.end->refusal.ok());
}

// The opening itself succeeds; the missing -out= is noticed only when the list is finished, since
// it could have followed the -compfile=. The failing call closes both files itself, before any
// CloseScanFiles from the test.
TEST(FinishOptionList, ComparisonFileNeedsAListingFile) {
  TempDir dir;
  ParsedOptions parsed;
  OpenedFiles files;
  WriteFile(dir / "all.db", std::string(35, 'x'));
  ASSERT_TRUE(Open({"-compfile=" + dir / "cmp.dat", "-db=" + dir / "all.db"}, parsed, files).ok());
  Status status = FinishOptionList(parsed, files.settings, files.output);
  EXPECT_EQ(status.message(),
            "For creating comparison files, you must specify an output file with -out=filename\n");
  EXPECT_FALSE(files.output.comparison_file.open());
  EXPECT_FALSE(files.settings.database_file);
  // Closed without taking its target's place.
  EXPECT_FALSE(FileExists(dir / "cmp.dat"));
}

TEST(FinishOptionList, DefaultPatternAndDirectoryOnlyWhenNoneGiven) {
  OpenedFiles files;
  ParsedOptions parsed;
  EXPECT_TRUE(FinishOptionList(parsed, files.settings, files.output).ok());
  // "*.*" also selects names without a dot, because MatchesPattern compares "README" as "README.".
  EXPECT_EQ(parsed.options.include_patterns, Items{"*.*"});
  EXPECT_EQ(parsed.options.scan_directory, "./");

  ParsedOptions given;
  // Both fields are set by hand, without the parser, to show that finishing leaves given values as
  // they are.
  given.options.include_patterns = {"*.smc"};
  given.options.scan_directory = "roms/";
  EXPECT_TRUE(FinishOptionList(given, files.settings, files.output).ok());
  EXPECT_EQ(given.options.include_patterns, Items{"*.smc"});
  EXPECT_EQ(given.options.scan_directory, "roms/");
}

}  // namespace
}  // namespace vorn

// vornscan as a command-line program among others, run end to end: outputs
// that would destroy an input or each other are refused before anything is
// written, closed or full standard streams, --help and --version, a folder
// named as a bare argument, and a run that does not list its own outputs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::FileExists;
using test::ReadFile;
using test::RunProgram;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

using Arguments = std::vector<std::string>;

// Runs vornscan with an environment of its own: TZ=UTC, a PATH (unless
// `environment` gives one) and `environment`.
RunResult Scan(const std::string& directory, const Arguments& arguments,
               const std::vector<std::string>& environment = {}) {
  std::vector<std::string> env;
  bool path_given = false;
  for (const std::string& entry : environment)
    path_given = path_given || entry.rfind("PATH=", 0) == 0;
  if (!path_given) env.push_back("PATH=/usr/bin:/bin");
  env.insert(env.end(), environment.begin(), environment.end());
  return test::RunInUtc(VORNSCAN_PROGRAM, arguments, directory, env);
}

// Standard streams for a run: where its input, output and errors are.
struct Streams {
  const char* what;  // as a shell would say it
  test::ChildStream input, output, errors;
};

// Runs vornscan as Scan does, its standard streams as `streams` say.
RunResult ScanRedirected(const std::string& directory, const Arguments& arguments,
                         const Streams& streams) {
  test::ChildLaunch launch;
  launch.program = VORNSCAN_PROGRAM;
  launch.arguments = arguments;
  launch.directory = directory;
  launch.environment = {"TZ=UTC", "PATH=/usr/bin:/bin"};
  launch.only_environment = true;
  launch.input = streams.input;
  launch.output = streams.output;
  launch.errors = streams.errors;
  return test::ProgramResult(VORNSCAN_PROGRAM, test::RunChild(launch));
}

// A database of one record: the checksum 0x12345678 is the NES cartridge GAME.
std::string OneRecordDatabase() {
  std::string record("\x78\x56\x34\x12\x05", 5);
  record += "GAME";
  record.resize(35, '\0');
  return record;
}

TEST(OutputFiles, ThoseThatWouldDestroyAnInputOrEachOtherAreRefusedBeforeAnyIsCreated) {
  struct Case {
    Arguments arguments;
    std::string environment;  // VORNSCAN=..., or empty
    std::string message;      // empty: the run goes ahead
  };
  const Case cases[] = {
      {{"-db=A.DB", "-out=A.DB"}, "", "Output file A.DB is also an input file\n"},
      {{"-out=L.TXT", "-db=B.DB", "-compfile=B.DB"},
       "",
       "Output file B.DB is also an input file\n"},
      {{"-out=S.TXT", "-compfile=S.TXT"}, "", "Output file S.TXT is also another output file\n"},
      // The same file by another name: a link, a hard link, another spelling
      // of a name that does not exist yet.
      {{"-db=A.DB", "-out=LINK.DB"}, "", "Output file LINK.DB is also an input file\n"},
      {{"-out=HARD.DB", "-db=A.DB"}, "", "Output file HARD.DB is also an input file\n"},
      {{"-out=./S.TXT", "-compfile=S.TXT"}, "", "Output file S.TXT is also another output file\n"},
      // A comparison file that a later one replaces is created all the same.
      {{"-db=A.DB", "-compfile=A.DB", "-compfile=C.CMP", "-out=L.TXT"},
       "",
       "Output file A.DB is also an input file\n"},
      // Default options from the environment count as the command line does.
      {{"-out=A.DB"}, "VORNSCAN=-db=A.DB", "Output file A.DB is also an input file\n"},
      // What the run would never create or read does not clash: a later
      // -out= is ignored, a later -db= opens nothing, and nothing after a
      // help option is read.
      {{"-out=L.TXT", "-out=A.DB", "-db=A.DB", "-ns"}, "", ""},
      {{"-db=A.DB", "-db=L.TXT", "-out=L.TXT", "-ns"}, "", ""},
      {{"-compfile=C.CMP", "-compfile=C.CMP", "-out=L.TXT", "-ns"}, "", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "A.DB", OneRecordDatabase());
    WriteFile(dir / "B.DB", OneRecordDatabase());
    ASSERT_EQ(symlink("A.DB", (dir / "LINK.DB").c_str()), 0);
    ASSERT_EQ(link((dir / "A.DB").c_str(), (dir / "HARD.DB").c_str()), 0);
    std::vector<std::string> environment;
    if (!c.environment.empty()) environment.push_back(c.environment);
    RunResult result = Scan(dir.path(), c.arguments, environment);
    const std::string what = c.arguments.back();
    EXPECT_EQ(ReadFile(dir / "A.DB"), OneRecordDatabase()) << what;
    EXPECT_EQ(ReadFile(dir / "B.DB"), OneRecordDatabase()) << what;
    if (c.message.empty()) {
      EXPECT_EQ(result.status, 0) << what << ": " << result.output;
      EXPECT_EQ(result.output.find("Output file"), std::string::npos) << what;
      continue;
    }
    EXPECT_EQ(result.status, 1) << what;
    EXPECT_EQ(result.output, c.message) << what;
    // Nothing was created.
    for (const char* name : {"L.TXT", "S.TXT", "C.CMP"}) {
      EXPECT_FALSE(FileExists(dir / name)) << what << ": " << name;
    }
  }
}

TEST(OutputFiles, HelpBeforeAClashShowsTheHelp) {
  TempDir dir;
  WriteFile(dir / "A.DB", OneRecordDatabase());
  RunResult result = Scan(dir.path(), {"-h", "-out=A.DB", "-db=A.DB"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output.rfind("\nVornScan by", 0), 0u) << result.output;
  EXPECT_EQ(ReadFile(dir / "A.DB"), OneRecordDatabase());
}

TEST(StandardStreams, ClosedOnesNeverReceiveTheRunsFiles) {
  TempDir dir;
  // More screen output than one buffer of standard output holds.
  for (int i = 0; i < 60; ++i)
    WriteFile(dir / ("roms/GAME" + std::to_string(i) + ".BIN"), "game data");
  const Arguments arguments = {"-l", "-f", "-dir=roms", "-out=LIST.TXT", "-compfile=LIST.CMP"};
  RunResult open_streams = Scan(dir.path(), arguments);
  ASSERT_EQ(open_streams.status, 0);
  const std::string listing = ReadFile(dir / "LIST.TXT");
  const std::string comparison = ReadFile(dir / "LIST.CMP");
  ASSERT_FALSE(listing.empty());

  using test::Captured, test::Closed, test::NullDevice;
  const Streams cases[] = {{">&- 2>&-", NullDevice(), Closed(), Closed()},
                           {"<&- >&- 2>&-", Closed(), Closed(), Closed()},
                           {">&-", NullDevice(), Closed(), Captured()}};
  for (const Streams& streams : cases) {
    fs::remove(dir / "LIST.TXT");
    fs::remove(dir / "LIST.CMP");
    RunResult closed = ScanRedirected(dir.path(), arguments, streams);
    EXPECT_EQ(closed.status, 0) << streams.what;
    // The screen's copy of each line went nowhere, not into the listing.
    EXPECT_EQ(ReadFile(dir / "LIST.TXT"), listing) << streams.what;
    EXPECT_EQ(ReadFile(dir / "LIST.CMP"), comparison) << streams.what;
  }
}

TEST(StandardStreams, OutputThatCannotBeWrittenFailsTheRun) {
  TempDir dir;
  WriteFile(dir / "roms/GAME.BIN", "game data");
  for (const Arguments& arguments : {Arguments{"-dir=roms"}, Arguments{"--version"},
                                     Arguments{"-h"}, Arguments{"-dir=roms", "-out=LIST.TXT"}}) {
    RunResult full = ScanRedirected(
        dir.path(), arguments,
        {"> /dev/full", test::NullDevice(), test::ToFile("/dev/full"), test::Captured()});
    EXPECT_EQ(full.status, 1) << arguments.back();
    EXPECT_EQ(full.errors, "Could not write standard output\n") << arguments.back();
  }
  // With nowhere to write, writing nothing is no failure.
  RunResult closed = ScanRedirected(dir.path(), {"-dir=roms"},
                                    {">&-", test::NullDevice(), test::Closed(), test::Captured()});
  EXPECT_EQ(closed.status, 0);
}

TEST(ProgramConventions, HelpAndVersion) {
  TempDir dir;
  WriteFile(dir / "GAME.BIN", "game data");
  RunResult version = Scan(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "vornscan (vorn) 1.1.0\n");
  EXPECT_EQ(Scan(dir.path(), {"-l", "--VERSION", "-out=NOT.TXT"}).output,
            "vornscan (vorn) 1.1.0\n");
  EXPECT_FALSE(FileExists(dir / "NOT.TXT"));

  // -h and -? show both pages (standard input is no terminal: no wait);
  // --help shows them without the prompt for a key.
  RunResult h = Scan(dir.path(), {"-h"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(Scan(dir.path(), {"-?"}).output, h.output);
  const std::string prompt = "\n\nPress any key for more information...";
  ASSERT_NE(h.output.find(prompt), std::string::npos);
  std::string without_prompt = h.output;
  without_prompt.erase(without_prompt.find(prompt), prompt.size());
  RunResult help = Scan(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output, without_prompt);
  EXPECT_EQ(help.output.find("GAME.BIN"), std::string::npos);
}

TEST(ProgramConventions, AFolderGivenAsAnArgumentIsScanned) {
  TempDir dir;
  test::WriteFiles(dir.path(), {{"roms/GAME.BIN", "game data"},
                                {"roms/OTHER.SMC", "other"},
                                {"other/ELSE.BIN", "else"},
                                {"TOP.BIN", "top"}});
  const std::string roms = Scan(dir.path(), {"-ns", "-dir=roms"}).output;
  const std::string other = Scan(dir.path(), {"-ns", "-dir=other"}).output;
  const std::string roms_bin = Scan(dir.path(), {"-ns", "-dir=roms", "*.bin"}).output;
  ASSERT_NE(roms.find("GAME.BIN"), std::string::npos);
  ASSERT_NE(other.find("ELSE.BIN"), std::string::npos);
  struct Case {
    Arguments arguments;
    std::string expected;
  };
  const Case cases[] = {
      {{"roms"}, roms},
      {{"roms/"}, roms},
      {{dir / "roms"}, roms},
      {{dir / "roms/"}, roms},
      // The last folder counts, as for -dir=.
      {{"-dir=other", "roms"}, roms},
      {{"roms", "-dir=other"}, other},
      {{"other", "roms"}, roms},
      // Patterns still select within it; a pattern with a folder part keeps
      // its meaning.
      {{"*.bin", "roms"}, roms_bin},
      {{"roms/*.bin"}, roms_bin},
      // A name that is no folder stays a pattern.
      {{"TOP.BIN"}, Scan(dir.path(), {"-ns", "TOP.BIN", "-dir=."}).output},
  };
  for (const Case& c : cases) {
    Arguments arguments = {"-ns"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    RunResult result = Scan(dir.path(), arguments);
    EXPECT_EQ(result.status, 0) << c.arguments.back();
    EXPECT_EQ(result.output, c.expected) << c.arguments.back();
  }
}

TEST(ProgramConventions, TheRunsOwnOutputsAreNotListed) {
  TempDir dir;
  WriteFile(dir / "GAME.BIN", "game data");
  // Once with the outputs new, once with them there from the run before, and
  // once reached through a link to the folder.
  fs::create_directory_symlink(".", dir / "again");
  for (int run = 0; run < 2; ++run) {
    RunResult result = Scan(
        dir.path(), {"-l", "-r", "-ns", "-out=LIST.TXT", "-compfile=LIST.CMP", "-compfile=L2.CMP"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.output.find("GAME.BIN"), std::string::npos) << result.output;
    for (const char* name : {"LIST.TXT", "LIST.CMP", "L2.CMP"}) {
      EXPECT_EQ(result.output.find(name), std::string::npos) << result.output;
    }
  }
  // Files of the same names from elsewhere are listed.
  WriteFile(dir / "sub/LIST.TXT", "an older listing");
  RunResult other = Scan(dir.path(), {"-r", "-ns", "-out=LIST.TXT"});
  EXPECT_NE(other.output.find("LIST.TXT"), std::string::npos) << other.output;
}

TEST(ProgramConventions, FilesOfTheRunAreNotInheritedByAnExtractor) {
  TempDir dir;
  WriteFile(dir / "ALL.DB", OneRecordDatabase());
  WriteFile(dir / "roms/GAME.ARJ", "not really an archive");
  // An extractor that writes down where each descriptor it got leads.
  const std::string log = dir / "descriptors.txt";
  WriteFile(dir / "bin/lsar", "#!/bin/sh\nfor f in /proc/$$/fd/*; do readlink \"$f\"; done > '" +
                                  log + "'\nexit 1\n");
  ASSERT_EQ(chmod((dir / "bin/lsar").c_str(), 0755), 0);
  fs::create_directories(dir / "tmp");
  RunResult result = Scan(dir.path(),
                          {"-arj", "-l", "-dir=roms", "-temp=" + dir / "tmp", "-db=ALL.DB",
                           "-out=LIST.TXT", "-compfile=LIST.CMP"},
                          {"PATH=" + dir / "bin" + ":/usr/bin:/bin"});
  EXPECT_EQ(result.status, 0) << result.output;
  const std::string descriptors = ReadFile(log);
  ASSERT_FALSE(descriptors.empty()) << result.output;
  for (const char* name : {"/ALL.DB\n", "/LIST.TXT\n", "/LIST.CMP\n", "/roms\n"}) {
    EXPECT_EQ(descriptors.find(name), std::string::npos) << name << " in\n" << descriptors;
  }
}

TEST(ProgramConventions, TheComparersExampleScansTheFoldersItNames) {
  TempDir dir;
  test::WriteFiles(dir.path(), {{"roms/MINE.BIN", "only mine"},
                                {"roms/BOTH.BIN", "in both"},
                                {"friend/BOTH.BIN", "in both"},
                                {"friend/THEIRS.BIN", "only theirs"}});
  // As the comparer's manual shows it, with the folders named by whole paths.
  ASSERT_EQ(Scan(dir.path(), {"-r", "-out=mine.txt", "-compfile=mine.cmp", dir / "roms"}).status,
            0);
  ASSERT_EQ(
      Scan(dir.path(), {"-r", "-out=friend.txt", "-compfile=friend.cmp", dir / "friend"}).status,
      0);
  RunProgram(VORNDIFF_PROGRAM, {"mine.cmp", "friend.cmp", "changes.txt"}, dir.path());
  const std::string changes = ReadFile(dir / "changes.txt");
  EXPECT_NE(changes.find("MINE.BIN"), std::string::npos) << changes;
  EXPECT_NE(changes.find("THEIRS.BIN"), std::string::npos) << changes;
  EXPECT_EQ(changes.find("BOTH.BIN"), std::string::npos) << changes;
}

}  // namespace
}  // namespace vorn

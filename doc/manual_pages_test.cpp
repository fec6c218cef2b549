// The manual pages: one header style with the suite's version and its date,
// each program's page pointing to vorn(5), and every command of every EXAMPLE
// section run as written, on a sample collection, with the built programs
// first on the search path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/archive_builders.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::ReadFile;
using test::RunProgram;
using test::RunResult;
using test::TempDir;

struct ManualPage {
  const char* path;  // from the top of the source tree
  const char* name;
  int section;
};

constexpr ManualPage kPages[] = {
    {"scan/vornscan.1", "vornscan", 1}, {"diff/vorndiff.1", "vorndiff", 1},
    {"sift/vornsift.1", "vornsift", 1}, {"keep/vornkeep.1", "vornkeep", 1},
    {"doc/vorn.5", "vorn", 5},
};

std::vector<std::string> Lines(const ManualPage& page) {
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/" + page.path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The arguments of a request line: words, or texts in double quotes.
std::vector<std::string> RequestArguments(const std::string& line) {
  std::vector<std::string> arguments;
  size_t at = line.find(' ');
  while (at != std::string::npos && at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at == line.size()) break;
    size_t end;
    if (line[at] == '"') {
      end = line.find('"', at + 1);
      arguments.push_back(line.substr(at + 1, end - at - 1));
      if (end != std::string::npos) ++end;
    } else {
      end = line.find(' ', at);
      arguments.push_back(line.substr(at, end - at));
    }
    at = end;
  }
  return arguments;
}

// The section a ".SH" line opens, without quotes.
std::string SectionName(const std::string& line) {
  std::vector<std::string> words = RequestArguments(line);
  std::string name;
  for (const std::string& word : words) name += (name.empty() ? "" : " ") + word;
  return name;
}

// The lines of the section `name`.
std::vector<std::string> Section(const ManualPage& page, const std::string& name) {
  std::vector<std::string> body;
  bool inside = false;
  for (const std::string& line : Lines(page)) {
    if (line.rfind(".SH", 0) == 0) {
      inside = SectionName(line) == name;
    } else if (inside) {
      body.push_back(line);
    }
  }
  return body;
}

// A line of a no-fill block as the reader sees it: "\-" is "-", "\e" and
// "\\" are one backslash. Any other escape fails the test, so that a command
// is never run other than as it is shown.
std::string Unescaped(const std::string& line) {
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      text += line[i];
    } else if (i + 1 < line.size() &&
               (line[i + 1] == '-' || line[i + 1] == 'e' || line[i + 1] == '\\')) {
      text += line[i + 1] == '-' ? '-' : '\\';
      ++i;
    } else {
      ADD_FAILURE() << "an escape the test does not read: " << line;
      return "";
    }
  }
  return text;
}

// The commands of the page's EXAMPLES section: the lines of its no-fill
// blocks.
std::vector<std::string> ExampleCommands(const ManualPage& page) {
  std::vector<std::string> body = Section(page, "EXAMPLES");
  std::vector<std::string> commands;
  bool no_fill = false;
  for (const std::string& line : body) {
    if (line == ".nf") {
      no_fill = true;
    } else if (line == ".fi") {
      no_fill = false;
    } else if (no_fill && !line.empty() && line[0] != '.') {
      commands.push_back(Unescaped(line));
    }
  }
  return commands;
}

// The lines of the no-fill blocks of `section`; with `subsection`, only those
// under that ".SS" heading, else only those under none or another.
std::vector<std::string> NoFillLines(const ManualPage& page, const std::string& section,
                                     const std::string& subsection, bool inside_subsection) {
  std::vector<std::string> lines;
  bool no_fill = false;
  std::string heading;
  for (const std::string& line : Section(page, section)) {
    if (line.rfind(".SS", 0) == 0) {
      heading = SectionName(line);
    } else if (line == ".nf") {
      no_fill = true;
    } else if (line == ".fi") {
      no_fill = false;
    } else if (no_fill && !line.empty() && line[0] != '.' &&
               (heading == subsection) == inside_subsection) {
      lines.push_back(Unescaped(line));
    }
  }
  return lines;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

constexpr ManualPage kFormatsPage = {"doc/vorn.5", "vorn", 5};

// The listing lines and the bytes that vorn(5) shows are what vornscan writes
// for the sample collection.
TEST(ManualPages, FormatsPageShowsWhatVornscanWrites) {
  TempDir dir;
  ASSERT_EQ(RunProgram(MAKESAMPLE_PROGRAM, {dir / "roms"}).status, 0);
  RunResult scan = RunProgram(
      VORNSCAN_PROGRAM, {"-l", "-f", "-r", "-dir=roms", "-out=list.txt", "-compfile=list.cmp"},
      dir.path(), {"VORNSCAN="});
  ASSERT_EQ(scan.status, 0) << scan.output;
  std::vector<std::string> listing = SplitLines(scan.output);

  std::vector<std::string> shown = NoFillLines(kFormatsPage, "LISTING", "Whole names", false);
  EXPECT_GE(shown.size(), 6u);
  for (const std::string& line : shown) {
    EXPECT_NE(std::find(listing.begin(), listing.end(), line), listing.end())
        << "vornscan wrote no line\n"
        << line << "\n"
        << scan.output;
  }

  // The bytes shown in pairs of hexadecimal digits at the start of a line.
  std::string bytes;
  const std::regex pair("^([0-9A-F]{2})( |$)");
  for (const std::string& line : NoFillLines(kFormatsPage, "COMPARISON DATA FILE", "", true)) {
    std::smatch match;
    for (std::string rest = line; std::regex_search(rest, match, pair); rest = match.suffix()) {
      bytes += static_cast<char>(std::stoi(match[1].str(), nullptr, 16));
    }
  }
  EXPECT_EQ(bytes.size(), 21u);
  EXPECT_EQ(ReadFile(dir / "list.cmp").substr(0, bytes.size()), bytes);
}

// The JSON objects that vorn(5) shows are lines that vornscan writes for the
// sample collection.
TEST(ManualPages, FormatsPageShowsTheJsonVornscanWrites) {
  TempDir dir;
  ASSERT_EQ(test::RunInUtc(MAKESAMPLE_PROGRAM, {dir / "roms"}, dir.path()).status, 0);
  RunResult scan =
      test::RunInUtc(VORNSCAN_PROGRAM, {"-f", "-r", "-dir=roms", "-json=list.json"}, dir.path());
  ASSERT_EQ(scan.status, 0) << scan.output;
  std::vector<std::string> written = SplitLines(ReadFile(dir / "list.json"));
  std::vector<std::string> shown =
      NoFillLines(kFormatsPage, "JSON LINES", "Names and texts that are not UTF-8", false);
  EXPECT_EQ(shown.size(), 2u);
  for (const std::string& line : shown) {
    EXPECT_NE(std::find(written.begin(), written.end(), line), written.end())
        << "vornscan wrote no line\n"
        << line;
  }
}

TEST(ManualPages, FormatsPageShowsAWholeName) {
  namespace fs = std::filesystem;
  TempDir dir;
  ASSERT_EQ(RunProgram(MAKESAMPLE_PROGRAM, {dir / "roms"}).status, 0);
  const std::string image = dir / "tree/snes/Vorn Sample (USA) [b1].smc";
  fs::create_directories(dir / "tree/snes");
  fs::copy_file(dir / "roms/snes/LOROM.SMC", image);
  fs::last_write_time(image, fs::last_write_time(dir / "roms/snes/LOROM.SMC"));
  RunResult scan =
      RunProgram(VORNSCAN_PROGRAM, {"-fullnames", "-r", "-dir=tree"}, dir.path(), {"VORNSCAN="});
  ASSERT_EQ(scan.status, 0) << scan.output;
  std::vector<std::string> listing = SplitLines(scan.output);
  std::vector<std::string> shown = NoFillLines(kFormatsPage, "LISTING", "Whole names", true);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(listing.at(0), shown[0]) << scan.output;
}

TEST(ManualPages, ShareOneHeaderWithTheVersionAndItsDate) {
  for (const ManualPage& page : kPages) {
    SCOPED_TRACE(page.path);
    std::vector<std::string> lines = Lines(page);
    ASSERT_FALSE(lines.empty());
    std::string name = page.name;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(lines[0].rfind(".TH ", 0), 0u) << lines[0];
    EXPECT_EQ(RequestArguments(lines[0]),
              (std::vector<std::string>{name, std::to_string(page.section), VORN_VERSION_DATE,
                                        "vorn " VORN_VERSION,
                                        page.section == 1 ? "User Commands" : "File Formats"}));
  }
}

// groff reads every page without a warning (as lintian runs it).
TEST(ManualPages, RenderWithoutWarnings) {
  if (RunProgram("/bin/sh", {"-c", "command -v man"}).status != 0) GTEST_SKIP() << "no man";
  for (const ManualPage& page : kPages) {
    SCOPED_TRACE(page.path);
    RunResult run = RunProgram(
        "/bin/sh",
        {"-c", std::string("LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "
                           "-Tutf8 -Z '") +
                   VORN_SOURCE_DIR + "/" + page.path + "' >/dev/null"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
  }
}

TEST(ManualPages, ProgramPagesPointToTheFormatsPage) {
  for (const ManualPage& page : kPages) {
    if (page.section != 1) continue;
    SCOPED_TRACE(page.path);
    std::vector<std::string> see_also = Section(page, "SEE ALSO");
    EXPECT_NE(std::find(see_also.begin(), see_also.end(), ".BR vorn (5)"), see_also.end());
  }
}

// tools/run-tests.sh installs what the tests need; the README names each of
// those packages.
TEST(Readme, NamesEveryPackageTheTestCommandInstalls) {
  std::ifstream script(std::string(VORN_SOURCE_DIR) + "/tools/run-tests.sh");
  std::ifstream readme_file(std::string(VORN_SOURCE_DIR) + "/README.md");
  std::stringstream readme;
  readme << readme_file.rdbuf();
  const std::regex list(R"(^\s*packages\+?=\(([^)]*)\))");
  int lists = 0;
  for (std::string line; std::getline(script, line);) {
    std::smatch match;
    if (!std::regex_search(line, match, list)) continue;
    ++lists;
    std::istringstream names(match[1].str());
    for (std::string name; names >> name;) {
      EXPECT_NE(readme.str().find("`" + name + "`"), std::string::npos) << name;
    }
  }
  EXPECT_GT(lists, 0) << "no package list in tools/run-tests.sh";
}

// The lines of the quick start's listing in the README are what vornscan
// prints for the sample collection that tools/sample.sh makes.
TEST(Readme, QuickStartShowsWhatVornscanPrints) {
  std::ifstream readme(std::string(VORN_SOURCE_DIR) + "/README.md");
  std::vector<std::string> shown;
  bool block = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.find("among its lines:") != std::string::npos) {
      block = true;
    } else if (block && line.rfind("    ", 0) == 0) {
      shown.push_back(line.substr(4));
    } else if (block && !line.empty()) {
      break;
    }
  }
  ASSERT_GE(shown.size(), 8u);
  TempDir dir;
  ASSERT_EQ(RunProgram(MAKESAMPLE_PROGRAM, {dir / "sample"}).status, 0);
  test::WriteFile(dir / "sample/archives/SNESPACK.ZIP",
                  test::StoredZip({{"LOROM.SMC", ReadFile(dir / "sample/snes/LOROM.SMC")},
                                   {"HIROM.SFC", ReadFile(dir / "sample/snes/HIROM.SFC")}}));
  RunResult scan = RunProgram(VORNSCAN_PROGRAM, {"-l", "-f", "-r", "-zip", "-dir=sample"},
                              dir.path(), {"VORNSCAN="});
  ASSERT_EQ(scan.status, 0) << scan.output;
  const std::vector<std::string> printed = SplitLines(scan.output);
  for (const std::string& line : shown) {
    EXPECT_NE(std::find(printed.begin(), printed.end(), line), printed.end())
        << "vornscan printed no line\n"
        << line << "\n"
        << scan.output;
  }
}

// The examples' world: the sample collection under /roms, a friend's under
// /mnt/friend (both inside a temporary folder: every absolute path of a
// command is taken below it), and in the current folder a few images, a link
// roms to the collection and the files the examples read without making them
// (all.db, old.db, friend.srt).
class ManualExamples : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    ASSERT_EQ(RunProgram(MAKESAMPLE_PROGRAM, {root / "roms"}).status, 0);
    fs::create_directories(root / "mnt");
    fs::copy(root / "roms", root / "mnt/friend", fs::copy_options::recursive);
    fs::remove_all(root / "mnt/friend/genesis");
    test::WriteFile(root / "mnt/friend/misc/EXTRA.BIN", std::string(40000, 'x'));

    fs::create_directories(root / "bin");
    for (const char* program :
         {VORNSCAN_PROGRAM, VORNDIFF_PROGRAM, VORNSIFT_PROGRAM, VORNKEEP_PROGRAM}) {
      fs::create_symlink(program, root / "bin/" + fs::path(program).filename().string());
    }
    fs::create_directories(work);
    fs::create_directory_symlink(root / "roms", work + "/roms");
    for (const char* image : {"snes/LOROM.SMC", "snes/HIROM.SWC", "genesis/GENSAMPL.SMD",
                              "genesis/GENSAMPL.BIN", "gameboy/POCKET.GB"}) {
      fs::copy(root / "roms/" + image, work + "/" + fs::path(image).filename().string());
    }
    // all.db names the whole sample collection, old.db the friend's.
    Prepare("vornscan -l -f -r -out=roms.txt -dir=" + root / "roms");
    Prepare("vornkeep roms.txt all.db");
    Prepare("vornscan -l -f -r -out=friend.txt -dir=" + root / "mnt/friend");
    Prepare("vornkeep friend.txt old.db");
    Prepare("vornsift friend.txt friend.srt");
    for (const char* made : {"roms.txt", "friend.txt"}) fs::remove(work + "/" + made);
  }

  RunResult Shell(const std::string& command) {
    return RunProgram("/bin/sh", {"-c", command}, work,
                      {"PATH=" + root / "bin" + ":/usr/bin:/bin", "VORNSCAN="});
  }

  void Prepare(const std::string& command) {
    RunResult run = Shell(command);
    ASSERT_EQ(run.status, 0) << command << "\n" << run.output;
  }

  // Runs the page's examples in order; each must succeed, and a scan must
  // find files.
  void RunExamples(const char* page_path) {
    const ManualPage* page = nullptr;
    for (const ManualPage& p : kPages) {
      if (std::string(p.path) == page_path) page = &p;
    }
    ASSERT_NE(page, nullptr);
    std::vector<std::string> commands = ExampleCommands(*page);
    ASSERT_FALSE(commands.empty()) << page_path << " shows no example";
    const std::regex absolute_path("(^|[ =])/");
    for (const std::string& command : commands) {
      SCOPED_TRACE(command);
      if (command.rfind("jq ", 0) == 0 && !std::filesystem::exists("/usr/bin/jq")) {
        std::cout << "jq is missing (Debian package jq): not run: " << command << "\n";
        continue;
      }
      RunResult run = Shell(std::regex_replace(command, absolute_path, "$1" + root.path() + "/"));
      EXPECT_EQ(run.status, 0) << run.output;
      if (command.rfind("vornscan ", 0) == 0) {
        EXPECT_EQ(run.output.find("\nExamined 0 files"), std::string::npos) << run.output;
      }
    }
  }

  // The file `name` of the current folder exists and is not empty.
  void ExpectMade(const std::string& name) {
    EXPECT_FALSE(ReadFile(work + "/" + name).empty()) << name << " is missing or empty";
  }

  TempDir root;
  std::string work = root / "work";
};

TEST_F(ManualExamples, Vornscan) {
  RunExamples("scan/vornscan.1");
  for (const char* made :
       {"list.txt", "list.cmp", "list.json", "mine.db", "changes.txt", "sorted.txt"}) {
    ExpectMade(made);
  }
  EXPECT_NE(ReadFile(work + "/list.txt").find("LOROM.SMC "), std::string::npos);
}

TEST_F(ManualExamples, Formats) {
  RunExamples("doc/vorn.5");
  ExpectMade("list.json");
}

TEST_F(ManualExamples, Vorndiff) {
  RunExamples("diff/vorndiff.1");
  for (const char* made : {"mine.txt", "friend.txt", "changes.txt"}) ExpectMade(made);
  std::string changes = ReadFile(work + "/changes.txt");
  EXPECT_EQ(changes.rfind("Files in mine.txt that aren't in friend.txt :\r\n", 0), 0u) << changes;
  EXPECT_NE(changes.find("GENSAMPL.SMD"), std::string::npos) << changes;
  EXPECT_NE(changes.find("EXTRA.BIN"), std::string::npos) << changes;
  // The collection holds every cartridge that all.db knows.
  EXPECT_TRUE(test::FileExists(work + "/missing.txt"));
  EXPECT_EQ(ReadFile(work + "/missing.txt"), "");
}

TEST_F(ManualExamples, Vornsift) {
  RunExamples("sift/vornsift.1");
  for (const char* made : {"mine.srt", "doubles.txt", "both.srt"}) ExpectMade(made);
  // The two Genesis images in the folder have one title.
  EXPECT_NE(ReadFile(work + "/doubles.txt").find("GENSAMPL.BIN"), std::string::npos);
}

TEST_F(ManualExamples, Vornkeep) {
  RunExamples("keep/vornkeep.1");
  for (const char* made : {"list.txt", "mine.db", "all.db", "genesis.db", "genesis.txt"}) {
    ExpectMade(made);
  }
  EXPECT_EQ(ReadFile(work + "/genesis.db").size(), 35u);
}

}  // namespace
}  // namespace vorn

// Commands as a new user mistypes them: swapped names, unknown options, an
// option's value given as the next argument, a misspelt folder, a run started
// from another folder. Each either does what it was asked or fails with one
// line and status 1; a failed run leaves every file as it was and no file
// beside it; a complete run leaves exactly the files it names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/record_files.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunResult;
using test::TempDir;
using test::WriteDated;
using test::WriteFile;

// Every entry below `folder`, hidden ones too, by its path from there: a
// file's bytes, or what else it is.
using Files = std::map<std::string, std::string>;

Files Snapshot(const std::string& folder) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      files[name] = "<folder>";
    } else {
      files[name] = ReadFile(entry.path().string());
    }
  }
  return files;
}

RunResult Run(const std::string& program, const std::vector<std::string>& arguments,
              const std::string& folder, const std::vector<std::string>& environment = {}) {
  // The first VORNSCAN entry counts: the row's, else an empty one.
  std::vector<std::string> env = environment;
  env.push_back("VORNSCAN=");
  return test::RunInUtc(program, arguments, folder, env);
}

// Two small collections, their listings and comparison files, a listing
// without checksums, databases, and folders to run in or stumble over.
void MakeFixture(const TempDir& dir) {
  WriteDated(dir / "Roms/A.BIN", "aaaa");
  WriteDated(dir / "Roms/B.BIN", "bbbbbb");
  WriteDated(dir / "Roms/-odd.bin", "odd");
  WriteDated(dir / "Other/B.BIN", "bbbbbb");
  WriteDated(dir / "Other/C.BIN", "cc");
  ASSERT_EQ(Run(VORNSCAN_PROGRAM, {"-l", "-f", "-r", "-out=list.txt", "-compfile=list.cmp", "Roms"},
                dir.path())
                .status,
            0);
  ASSERT_EQ(Run(VORNSCAN_PROGRAM,
                {"-l", "-f", "-r", "-out=other.txt", "-compfile=other.cmp", "Other"}, dir.path())
                .status,
            0);
  ASSERT_EQ(Run(VORNSCAN_PROGRAM, {"-l", "-r", "-out=nof.txt", "Roms"}, dir.path()).status, 0);
  ASSERT_EQ(Run(VORNKEEP_PROGRAM, {"list.txt", "my.db"}, dir.path()).status, 0);
  WriteFile(dir / "mine.txt", ReadFile(dir / "list.txt"));
  const std::string all = test::DatabaseFile({{0x10, 12, "GAME ONE"}, {0x20, 9, "GAME TWO"}});
  WriteFile(dir / "all.db", all);
  WriteFile(dir / "half.db", all.substr(0, 40));
  WriteFile(dir / "old.txt", "an old report\r\n");
  fs::create_directories(dir / "DIR");
  fs::create_directories(dir / "sub");
  fs::create_directories(dir / "tmpd/VORNINFO.XXX");
  fs::permissions(dir / "tmpd/VORNINFO.XXX", fs::perms::owner_all);
}

// Files after a complete run whose bytes a reference run writes.
const std::string kAsReference = "<as the reference run writes it>";

struct Row {
  const char* program;
  std::vector<std::string> arguments;
  int status;
  std::string message;  // the end of what went to standard output
  // The files that differ afterwards: their bytes, or nullopt when absent.
  std::map<std::string, std::optional<std::string>> changes = {};
  std::string folder = "";  // where it runs, below the fixture
  std::vector<std::string> environment = {};
  std::vector<std::string> reference = {};  // the command that writes kAsReference files
};

void ExpectRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    std::string command = fs::path(row.program).filename().string();
    for (const std::string& argument : row.arguments) command += " " + argument;
    SCOPED_TRACE(command);
    Files reference;
    if (!row.reference.empty()) {
      TempDir other;
      MakeFixture(other);
      Run(row.program, row.reference, other / row.folder, row.environment);
      reference = Snapshot(other.path());
    }
    TempDir dir;
    MakeFixture(dir);
    Files expected = Snapshot(dir.path());
    for (const auto& [name, bytes] : row.changes) {
      if (!bytes) {
        expected.erase(name);
      } else {
        expected[name] = *bytes == kAsReference ? reference[name] : *bytes;
      }
    }
    RunResult result = Run(row.program, row.arguments, dir / row.folder, row.environment);
    EXPECT_EQ(result.status, row.status) << result.output;
    ASSERT_GE(result.output.size(), row.message.size()) << result.output;
    EXPECT_EQ(result.output.substr(result.output.size() - row.message.size()), row.message);
    EXPECT_EQ(Snapshot(dir.path()), expected);
  }
}

TEST(MistypedCommands, Vornscan) {
  const std::vector<Row> rows = {
      {VORNSCAN_PROGRAM,
       {"-l", "-f", "-r", "-fullname", "Roms"},
       1,
       "Unknown option -fullname (see -h)\n"},
      {VORNSCAN_PROGRAM,
       {"-r", "-out", "list.txt", "Roms"},
       1,
       "The -out option takes a value: -out=NAME\n"},
      {VORNSCAN_PROGRAM, {"--recursive"}, 1, "Unknown option --recursive (see -h)\n"},
      {VORNSCAN_PROGRAM, {"-r"}, 1, "Unknown option -q (see -h)\n", {}, "", {"VORNSCAN=-q"}},
      {VORNSCAN_PROGRAM, {"-odd.bin"}, 1, "Unknown option -odd.bin (see -h)\n", {}, "Roms"},
      {VORNSCAN_PROGRAM, {"-ns", "./-odd.bin"}, 0, "", {}, "Roms"},
      // A misspelt folder: the summary, then the name that matched nothing.
      {VORNSCAN_PROGRAM, {"-r", "Snse"}, 1, "5200: 0000\nNothing matched Snse\n"},
      // ... and its listing is written, complete.
      {VORNSCAN_PROGRAM,
       {"-l", "-f", "-out=new.txt", "-compfile=new.cmp", "Roms/A.BIN", "Roms/Typo.BIN"},
       1,
       "Nothing matched Roms/Typo.BIN\n",
       {{"new.txt", kAsReference}, {"new.cmp", kAsReference}},
       "",
       {},
       {"-l", "-f", "-out=new.txt", "-compfile=new.cmp", "Roms/A.BIN"}},
      // The outputs swapped, or over a database: neither file is touched.
      {VORNSCAN_PROGRAM,
       {"-l", "-f", "-r", "-out=list.cmp", "-compfile=list.txt", "Roms"},
       1,
       "Will not overwrite list.cmp: it is not a listing file\n"},
      {VORNSCAN_PROGRAM,
       {"-l", "-f", "-r", "-out=mine.txt", "-compfile=list.txt", "Roms"},
       1,
       "Will not overwrite list.txt: it is not a comparison file\n"},
      {VORNSCAN_PROGRAM,
       {"-r", "-out=all.db", "Roms"},
       1,
       "Will not overwrite all.db: it is not a listing file\n"},
      // A run that fails leaves the listing it would have replaced as it was.
      {VORNSCAN_PROGRAM,
       {"-out=list.txt", "Nowhere/*.bin"},
       1,
       "Could not read directory Nowhere/\n"},
      {VORNSCAN_PROGRAM,
       {"-compfile=cmp.dat", "Roms"},
       1,
       "For creating comparison files, you must specify an output file with -out=filename\n"},
      // A complete run leaves the empty files it names.
      {VORNSCAN_PROGRAM, {"-out=x.txt", "--help"}, 0, "", {{"x.txt", ""}}},
      {VORNSCAN_PROGRAM,
       {"-ns", "-out=list.txt", "-compfile=c1.cmp", "-compfile=c2.cmp", "Roms/-odd.bin"},
       0,
       "",
       {{"list.txt", kAsReference}, {"c1.cmp", ""}, {"c2.cmp", kAsReference}},
       "",
       {},
       {"-ns", "-out=list.txt", "-compfile=c2.cmp", "Roms/-odd.bin"}},
      {VORNSCAN_PROGRAM,
       {"-zip", "-temp=tmpd", "-out=tmpd/VORNINFO.XXX/list.txt", "Roms"},
       1,
       "Output file tmpd/VORNINFO.XXX/list.txt is inside the temp folder\n"},
  };
  ExpectRows(rows);
}

TEST(MistypedCommands, Vorndiff) {
  const std::vector<Row> rows = {
      // From another folder: the listings beside their comparison files.
      {VORNDIFF_PROGRAM,
       {"../list.cmp", "../other.cmp", "out.txt"},
       0,
       "",
       {{"sub/out.txt", kAsReference}},
       "sub",
       {},
       {"../list.cmp", "../other.cmp", "out.txt"}},
      {VORNDIFF_PROGRAM,
       {"../list.cmp", "../nope.cmp", "out.txt"},
       1,
       "Could not open ../nope.cmp (in2) for reading\n",
       {},
       "sub"},
      {VORNDIFF_PROGRAM,
       {"-db=my.db", "list.cmp", "r.txt"},
       0,
       "",
       {{"r.txt", "" /* none missing */}}},
      // The report over the listing its head names.
      {VORNDIFF_PROGRAM,
       {"-dbfile=my.db", "list.cmp", "list.txt"},
       1,
       "Output file list.txt is also an input file\n"},
      {VORNDIFF_PROGRAM, {"-dbfile=DIR", "list.cmp", "r.txt"}, 1, "Could not read file DIR\n"},
      {VORNDIFF_PROGRAM, {"DIR", "list.cmp", "o.txt"}, 1, "Could not read file DIR\n"},
      {VORNDIFF_PROGRAM,
       {"list.txt", "list.cmp", "o.txt"},
       1,
       "list.txt is not a comparison data file\n"},
      {VORNDIFF_PROGRAM,
       {"list.cmp", "other.txt", "o.txt"},
       1,
       "other.txt is not a comparison data file\n"},
      {VORNDIFF_PROGRAM,
       {"list.cmp", "list.cmp", "other.cmp"},
       1,
       "Will not overwrite other.cmp: it is not a difference file\n"},
      {VORNDIFF_PROGRAM,
       {"list.cmp", "missing.cmp", "old.txt"},
       1,
       "Could not open missing.cmp (in2) for reading\n"},
      {VORNDIFF_PROGRAM, {"-q", "list.cmp"}, 1, "Unknown option -q (see -h)\n"},
      {VORNDIFF_PROGRAM,
       {"-dbfile", "all.db", "list.cmp"},
       1,
       "The -dbfile option takes a value: -dbfile=NAME\n"},
  };
  ExpectRows(rows);
}

TEST(MistypedCommands, Vornsift) {
  const std::vector<Row> rows = {
      {VORNSIFT_PROGRAM,
       {"mine.txt", "-dups", "d.txt"},
       1,
       "The -dups option takes a value: -dups=NAME\n"},
      {VORNSIFT_PROGRAM, {"-r", "mine.txt"}, 1, "Unknown option -r (see -h)\n"},
      {VORNSIFT_PROGRAM,
       {"list.txt", "list.cmp"},
       1,
       "Will not overwrite list.cmp: it is not a listing file\n"},
      {VORNSIFT_PROGRAM,
       {"list.txt", "sorted.txt", "-dups=all.db"},
       1,
       "Will not overwrite all.db: it is not a duplicates file\n"},
      {VORNSIFT_PROGRAM,
       {"-dups=d.txt", "missing.txt"},
       1,
       "Could not open file missing.txt for reading\n"},
      {VORNSIFT_PROGRAM,
       {"-dups=first.txt", "list.txt", "sorted.txt", "-dups=d.txt"},
       0,
       "",
       {{"first.txt", ""}, {"sorted.txt", kAsReference}, {"d.txt", ""}},
       "",
       {},
       {"list.txt", "sorted.txt"}},
  };
  ExpectRows(rows);
}

TEST(MistypedCommands, Vornkeep) {
  const std::vector<Row> rows = {
      // The names swapped: the listing is not overwritten, in either order of
      // the mistake.
      {VORNKEEP_PROGRAM,
       {"all.db", "mine.txt"},
       1,
       "Will not overwrite mine.txt: it is not a database file\n"},
      {VORNKEEP_PROGRAM, {"all.db", "new.db"}, 1, "No listing entries in all.db\n"},
      {VORNKEEP_PROGRAM, {"list.cmp", "new.db"}, 1, "No listing entries in list.cmp\n"},
      {VORNKEEP_PROGRAM,
       {"nof.txt", "nof.db"},
       1,
       "You must use an input file that has checksum values in it\n"},
      {VORNKEEP_PROGRAM,
       {"-join", "all.db", "half.db", "j.db"},
       1,
       "half.db is not a database file\n"},
      {VORNKEEP_PROGRAM,
       {"-join", "mine.txt", "all.db", "j.db"},
       1,
       "mine.txt is not a database file\n"},
      {VORNKEEP_PROGRAM, {"-show=0", "half.db"}, 1, "half.db is not a database file\n"},
      {VORNKEEP_PROGRAM,
       {"-show=abc", "all.db"},
       1,
       "The -show= option takes a console type number (0-12)\n"},
      {VORNKEEP_PROGRAM,
       {"-show=0", "all.db", "list.cmp"},
       1,
       "Will not overwrite list.cmp: it is not a listing file\n"},
      {VORNKEEP_PROGRAM,
       {"-show=12", "-outdb=mine.txt", "all.db"},
       1,
       "Will not overwrite mine.txt: it is not a database file\n"},
      {VORNKEEP_PROGRAM, {"-show", "all.db"}, 1, "The -show option takes a value: -show=N\n"},
      {VORNKEEP_PROGRAM,
       {"-outdb", "x.db", "-show=0", "all.db"},
       1,
       "The -outdb option takes a value: -outdb=NAME\n"},
      {VORNKEEP_PROGRAM,
       {"--join", "all.db", "my.db", "j.db"},
       1,
       "Unknown option --join (see -h)\n"},
      {VORNKEEP_PROGRAM,
       {"-show=12", "-outdb=first.db", "-outdb=snes.db", "all.db", "shown.txt"},
       0,
       "",
       {{"first.db", ""},
        {"snes.db", test::DatabaseFile({{0x10, 12, "GAME ONE"}})},
        {"shown.txt", "GAME ONE                      |<|0x00000010|\n"}}},
  };
  ExpectRows(rows);
}

}  // namespace
}  // namespace vorn

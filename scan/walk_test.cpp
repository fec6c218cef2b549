#include "scan/walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::TempDir;
using test::WriteDated;

#ifdef VORNSCAN_PROGRAM

// The line of an unknown file in the one-line form.
std::string UnknownLine(const std::string& name_column, uint64_t size) {
  char line[256];
  std::snprintf(line, sizeof line, "%-12.12s  %8llu 05-03-97  [UNKN/  /   ] [%30s]\n",
                name_column.c_str(), static_cast<unsigned long long>(size), "");
  return line;
}

test::RunResult Scan(const std::string& directory, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {}) {
  return test::RunInUtc(VORNSCAN_PROGRAM, arguments, directory, environment);
}

// The line of an unknown file whose name column holds `name` whole.
std::string WholeNameLine(std::string name, uint64_t size) {
  if (name.size() < 12) name.resize(12, ' ');
  return name + UnknownLine("", size).substr(12);
}

TEST(Walk, BreadthFirstWithRecursionAndNothingBelowWithout) {
  TempDir dir;
  test::WriteDatedFiles(dir.path(), {{"B.TXT", "b"},
                                     {"a/A1.BIN", "a1"},
                                     {"a/b/B1.BIN", "b1."},
                                     {"a/b/c/C1.BIN", "c1.."},
                                     {"z/Z1.BIN", "z1..."}});
  // Hidden entries are neither listed nor walked into.
  test::WriteDatedFiles(dir.path(), {{".hidden", "h"}, {".cache/H.BIN", "h"}});

  test::RunResult flat = Scan(dir.path(), {"-ns"});
  EXPECT_EQ(flat.status, 0);
  EXPECT_EQ(flat.output, UnknownLine("B.TXT", 1));

  test::RunResult deep = Scan(dir.path(), {"-ns", "-r"});
  EXPECT_EQ(deep.status, 0);
  EXPECT_EQ(deep.output, UnknownLine("B.TXT", 1) + UnknownLine("A1.BIN", 2) +
                             UnknownLine("Z1.BIN", 5) + UnknownLine("B1.BIN", 3) +
                             UnknownLine("C1.BIN", 4));
  EXPECT_EQ(deep.errors, "");
}

TEST(Walk, IncludeAndExcludePatterns) {
  TempDir dir;
  for (const char* name : {"GAME", "GAME.2", "GAME.SMC", "GAME.SMC1", "README.TXT", "x.smc"}) {
    WriteDated(dir / name, "1234");
  }
  test::RunResult excluded = Scan(dir.path(), {"-ns", "-x=*.2", "-x=*.txt", "-x=sub/x.smc"});
  EXPECT_EQ(excluded.output, UnknownLine("GAME", 4) + UnknownLine("GAME.SMC", 4) +
                                 UnknownLine("GAME.SMC1", 4) + UnknownLine("x.smc", 4));

  // "GAME" is compared as "GAME." and selects no file named GAME: the
  // listing is written, and the name that matched nothing is named.
  test::RunResult included = Scan(dir.path(), {"-ns", "*.SMC", "GAME"});
  EXPECT_EQ(included.output,
            UnknownLine("GAME.SMC", 4) + UnknownLine("x.smc", 4) + "Nothing matched GAME\n");
  EXPECT_EQ(included.status, 1);

  // The directory of the last pattern serves every pattern.
  WriteDated(dir / "first/Z.SMC", "z");
  WriteDated(dir / "second/Y.BIN", "yy");
  WriteDated(dir / "second/X.SMC", "xxx");
  test::RunResult moved = Scan(dir.path(), {"-ns", "first/*.smc", "second/*.bin"});
  EXPECT_EQ(moved.output, UnknownLine("X.SMC", 3) + UnknownLine("Y.BIN", 2));
}

TEST(Walk, NamesLinksLoopsAndSpecialFiles) {
  TempDir dir;
  WriteDated(dir / "Game [!].smc", "12");
  WriteDated(dir / "line\nfeed", "3");
  // Paths far beyond 255 characters.
  std::string deep =
      std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(120, 'f');
  WriteDated(dir / deep + "/DEEP.BIN", "deep");
  WriteDated(dir / "sub/S.BIN", "s");
  // A link back up, and a second name of sub: each directory is walked once.
  std::filesystem::create_directory_symlink("..", dir / "sub/up");
  std::filesystem::create_directory_symlink("sub", dir / "alias");
  // A link to a file is followed; a dangling one is left out.
  std::filesystem::create_symlink("sub/S.BIN", dir / "link.bin");
  std::filesystem::create_symlink("missing", dir / "dangling.bin");
  // A FIFO would hang the scan if it were opened.
  ASSERT_EQ(mkfifo((dir / "pipe.bin").c_str(), 0600), 0);

  test::RunResult run = Scan(dir.path(), {"-ns", "-r"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, UnknownLine("Game (!).smc", 2) + UnknownLine("line?feed", 1) +
                            UnknownLine("link.bin", 1) + UnknownLine("S.BIN", 1) +
                            UnknownLine("DEEP.BIN", 4));
}

TEST(Walk, FullNamesHoldThePathFromTheScanDirectoryWhole) {
  TempDir dir;
  test::WriteDatedFiles(dir / "roms", {{"Street Fighter II (USA).sfc", "1"},
                                       {"snes/Street Fighter II Turbo (USA).sfc", "22"},
                                       {"snes/beta/Street Fighter II (USA) (Beta) [b1].sfc", "333"},
                                       {"snes/A.SMC", "4444"},
                                       {"odd/tab\there", "55555"}});
  const std::string expected =
      WholeNameLine("Street Fighter II (USA).sfc", 1) + WholeNameLine("odd/tab?here", 5) +
      WholeNameLine("snes/A.SMC", 4) + WholeNameLine("snes/Street Fighter II Turbo (USA).sfc", 2) +
      WholeNameLine("snes/beta/Street Fighter II (USA) (Beta) (b1).sfc", 3);
  struct Case {
    std::vector<std::string> arguments, environment;
  } cases[] = {
      {{"-ns", "-r", "-FullNames", "-dir=roms"}, {}},
      {{"-ns", "-r", "-dir=roms/"}, {"VORNSCAN=-fullnames"}},
      // The directory of a pattern is the scan directory as well.
      {{"-fullnames", "-ns", "-r", "roms/*.*"}, {}},
  };
  for (const Case& c : cases) {
    test::RunResult run = Scan(dir.path(), c.arguments, c.environment);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, expected) << c.arguments.back();
  }
  // Without the option the names are cut to the column as before.
  EXPECT_EQ(Scan(dir.path(), {"-ns", "-dir=roms"}).output, UnknownLine("Street Fight", 1));
}

TEST(Walk, DirectoryThatCannotBeReadIsSkipped) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold back the superuser";
  TempDir dir;
  WriteDated(dir / "closed/IN.BIN", "in");
  WriteDated(dir / "open/OUT.BIN", "out");
  ASSERT_EQ(chmod((dir / "closed").c_str(), 0), 0);
  test::RunResult run = Scan(dir.path(), {"-ns", "-r"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "Could not read directory ./closed/\n" + UnknownLine("OUT.BIN", 3));
}

TEST(Walk, ArchivesOfAKindThatIsOnAreNotPlainFiles) {
  TempDir dir;
  for (const char* name : {"FOO.ZIP", "Game v1.1.zip", "FOOZIP", "GAME.LZH"}) {
    WriteDated(dir / name, "PK");
  }
  test::RunResult off = Scan(dir.path(), {"-ns"});
  EXPECT_EQ(off.output, UnknownLine("FOO.ZIP", 2) + UnknownLine("FOOZIP", 2) +
                            UnknownLine("GAME.LZH", 2) + UnknownLine("Game v1.1.zip", 2));

  // The archive listing itself may print lines of its own for these archives;
  // none of them is listed as a plain file.
  test::RunResult on = Scan(dir.path(), {"-ns", "-zip", "-temp=" + dir.path()});
  EXPECT_EQ(on.status, 0);
  EXPECT_EQ(on.output.find(UnknownLine("FOO.ZIP", 2)), std::string::npos);
  EXPECT_EQ(on.output.find(UnknownLine("Game v1.1.zip", 2)), std::string::npos);
  EXPECT_NE(on.output.find(UnknownLine("FOOZIP", 2)), std::string::npos);
  EXPECT_NE(on.output.find(UnknownLine("GAME.LZH", 2)), std::string::npos);
}

#endif  // VORNSCAN_PROGRAM

}  // namespace
}  // namespace vorn

// The progress line on a terminal, tried under a pseudo-terminal: it appears
// on standard error, fits the terminal's width, is cleared before a message
// and at the end, and leaves every output byte for byte as a run without a
// terminal writes it; it never shows with -quiet or when standard output is
// that same terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/archive_builders.h"
#include "tests/support/listing_fixtures.h"
#include "tests/support/record_files.h"
#include "tests/support/terminal_run.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunOnTerminal;
using test::TempDir;
using test::TerminalRun;

constexpr char kErase[] = "\r\x1b[K";

// The texts the line was drawn with, each without its erasure.
std::vector<std::string> DrawnLines(const std::string& terminal) {
  std::vector<std::string> lines;
  size_t at = 0;
  while ((at = terminal.find('\r', at)) != std::string::npos) {
    const size_t end = terminal.find("\x1b[K", at);
    if (end == std::string::npos) break;
    if (end > at + 1) lines.push_back(terminal.substr(at + 1, end - at - 1));
    at = end;
  }
  return lines;
}

class ProgressLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::RunProgram(MAKESAMPLE_PROGRAM, {dir / "C"}).status, 0);
    test::WriteFile(dir / "C/packs/PACK.ZIP",
                    test::StoredZip({{"LOROM.SMC", ReadFile(dir / "C/snes/LOROM.SMC")}}));
    test::WriteFile(dir / "C/packs/BROKEN.ZIP", "PK\x03\x04 no archive at all");
  }

  std::vector<std::string> Options(std::vector<std::string> more) {
    more.insert(more.begin(), {"-r", "-zip", "-f", "-dir=C"});
    return more;
  }

  TempDir dir;
};

TEST_F(ProgressLine, AppearsOnTheTerminalIsClearedAndChangesNoOutput) {
  const std::vector<std::string> outputs = {"-l", "-out=L.TXT", "-compfile=L.CMP", "-json=L.JSON"};
  const test::RunResult plain = test::RunInUtc(VORNSCAN_PROGRAM, Options(outputs), dir.path());
  ASSERT_EQ(plain.status, 0) << plain.output;
  EXPECT_EQ(plain.errors, "");
  const std::string listing = ReadFile(dir / "L.TXT");
  const std::string comparison = ReadFile(dir / "L.CMP");
  const std::string json = ReadFile(dir / "L.JSON");

  const TerminalRun shown = RunOnTerminal(VORNSCAN_PROGRAM, Options(outputs), dir.path(), 40);
  ASSERT_EQ(shown.status, 0) << shown.output;
  EXPECT_EQ(shown.output, plain.output);
  EXPECT_EQ(ReadFile(dir / "L.TXT"), listing);
  EXPECT_EQ(ReadFile(dir / "L.CMP"), comparison);
  EXPECT_EQ(ReadFile(dir / "L.JSON"), json);

  // Drawn at least once, within 39 columns, and erased at the end.
  const std::vector<std::string> lines = DrawnLines(shown.terminal);
  ASSERT_FALSE(lines.empty()) << shown.terminal;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 39u) << line;
    EXPECT_NE(line.find(" files, "), std::string::npos) << line;
  }
  EXPECT_EQ(shown.terminal.substr(0, 1), "\r");
  ASSERT_GE(shown.terminal.size(), 4u);
  EXPECT_EQ(shown.terminal.substr(shown.terminal.size() - 4), kErase);
  // On a wide terminal the line names the folder being walked.
  const TerminalRun wide =
      RunOnTerminal(VORNSCAN_PROGRAM, Options({"-threads=1"}), dir.path(), 200);
  ASSERT_FALSE(DrawnLines(wide.terminal).empty());
  EXPECT_NE(DrawnLines(wide.terminal).front().find("C/"), std::string::npos) << wide.terminal;
}

TEST_F(ProgressLine, ClearedBeforeAMessageOnTheSameTerminal) {
  // With -json=- the messages go to standard error, where the line is.
  const TerminalRun run = RunOnTerminal(VORNSCAN_PROGRAM, Options({"-json=-"}), dir.path());
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.terminal.find(std::string(kErase) + "Could not read archive C/packs/BROKEN.ZIP\n"),
            std::string::npos)
      << run.terminal;
}

TEST_F(ProgressLine, NeverWithQuietNorWhenTheListingGoesToTheSameTerminal) {
  const TerminalRun quiet = RunOnTerminal(VORNSCAN_PROGRAM, Options({"-quiet"}), dir.path());
  ASSERT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.terminal, "");
  EXPECT_NE(quiet.output.find("VORN SAMPLE LOROM"), std::string::npos);

  const TerminalRun listed = RunOnTerminal(VORNSCAN_PROGRAM, Options({}), dir.path(), 80, true);
  ASSERT_EQ(listed.status, 0);
  EXPECT_NE(listed.terminal.find("VORN SAMPLE LOROM"), std::string::npos);
  EXPECT_EQ(listed.terminal.find("\x1b[K"), std::string::npos);
}

// The companions keep the line while they read an input larger than 64 MiB,
// and only then; the outputs are the same as without a terminal.
TEST(CompanionProgressLine, AppearsForAnInputLargerThan64MiBAndChangesNoOutput) {
  TempDir dir;
  // A two-line listing with checksums of 65 MiB and more, and a small one.
  std::string listing;
  for (uint32_t n = 0; listing.size() <= (uint64_t{65} << 20); ++n) {
    listing += test::Entry("SNES", "GAME " + std::to_string(n % 50000), 0x10000000u + n * 7919u);
  }
  listing += test::kSummaryBlock;
  test::WriteFile(dir / "BIG.TXT", listing);
  test::WriteFile(dir / "SMALL.TXT", test::Entry("SNES", "GAME", 0x12345678) + test::kSummaryBlock);
  // A database of 2 million records, more than 64 MiB, for vorndiff.
  std::vector<test::DatabaseEntry> records;
  for (uint32_t n = 0; n < 2000000; ++n) records.push_back({n * 2000u + 2, 12, "GAME"});
  test::WriteFile(dir / "BIG.DB", test::DatabaseFile(records));
  records.clear();
  ASSERT_EQ(test::RunProgram(MAKESAMPLE_PROGRAM, {dir / "C"}).status, 0);
  ASSERT_EQ(test::RunInUtc(VORNSCAN_PROGRAM, {"-r", "-dir=C", "-out=C.TXT", "-compfile=C.CMP"},
                           dir.path())
                .status,
            0);

  struct Run {
    const char* program;
    std::vector<std::string> arguments;
    std::string output;  // the file it writes
    const char* line;    // the start of its progress line
  };
  const Run runs[] = {
      {VORNSIFT_PROGRAM, {"BIG.TXT", "SORTED.TXT", "-dups=DUPS.TXT"}, "SORTED.TXT", "vornsift: "},
      {VORNKEEP_PROGRAM, {"BIG.TXT", "BIG.OUT"}, "BIG.OUT", "vornkeep: "},
      {VORNDIFF_PROGRAM, {"-dbfile=BIG.DB", "C.CMP", "MISSING.TXT"}, "MISSING.TXT", "vorndiff: "},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.program);
    const test::RunResult plain = test::RunInUtc(run.program, run.arguments, dir.path());
    const std::string written = ReadFile(dir / run.output);
    ASSERT_FALSE(written.empty());
    const TerminalRun shown = RunOnTerminal(run.program, run.arguments, dir.path(), 60);
    EXPECT_EQ(shown.status, plain.status);
    EXPECT_EQ(shown.output, plain.output);
    EXPECT_EQ(ReadFile(dir / run.output), written);
    const std::vector<std::string> lines = DrawnLines(shown.terminal);
    ASSERT_FALSE(lines.empty()) << shown.terminal;
    for (const std::string& line : lines) {
      EXPECT_EQ(line.rfind(run.line, 0), 0u) << line;
      EXPECT_LE(line.size(), 59u) << line;
    }
    EXPECT_NE(lines.back().find("MiB"), std::string::npos) << lines.back();
    ASSERT_GE(shown.terminal.size(), 4u);
    EXPECT_EQ(shown.terminal.substr(shown.terminal.size() - 4), kErase);

    std::vector<std::string> quiet = run.arguments;
    quiet.push_back("-quiet");
    EXPECT_EQ(RunOnTerminal(run.program, quiet, dir.path()).terminal, "");
  }
  // A small input has no line.
  EXPECT_EQ(RunOnTerminal(VORNSIFT_PROGRAM, {"SMALL.TXT", "S.TXT"}, dir.path()).terminal, "");
}

}  // namespace
}  // namespace vorn

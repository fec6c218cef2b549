// Every message of the scanner that prints a name shows the name's control
// bytes as "?": a name holding a line end or an escape sequence must neither
// break the message nor reach the terminal. C1 controls (0x80 to 0x9F, raw or
// as UTF-8) count too, as a terminal takes them as controls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ident/decoder_frame.h"
#include "ident/detect_format.h"
#include "refdata/rom_checksum.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::RunResult;
using test::TempDir;
using test::WriteFile;

// A name part holding C0 and C1 controls, raw and as UTF-8, and one UTF-8
// character that stays.
const std::string kHostile = "a\x1b[31m\n\x9b\xc2\x9b\xc3\xa9";
const std::string kShown = "a?[31m???\xc3\xa9";

std::string Captured(const std::function<void()>& run) {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  run();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

RunResult Scan(const TempDir& dir, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}) {
  std::vector<std::string> env = {"VORNSCAN="};
  env.insert(env.end(), environment.begin(), environment.end());
  return test::RunProgram(VORNSCAN_PROGRAM, arguments, dir.path(), env);
}

TEST(Messages, EveryNameInAMessageHasItsControlBytesShownAsQuestionMarks) {
  TempDir dir;
  const std::string name = kHostile;
  const std::string shown = kShown;
  WriteFile(dir / "empty/.keep", "");
  WriteFile(dir / "roms/.keep", "");
  // Outputs that cannot take what is written to them.
  ASSERT_EQ(symlink("/dev/full", (dir / ("full" + name)).c_str()), 0);
  // A temp directory whose scratch directory cannot be made.
  WriteFile(dir / ("t" + name + "/VORNINFO.XXX"), "a file, not a folder");

  struct Case {
    const char* what;
    std::function<std::string()> run;  // what went to standard output
    std::string message;
  };
  const Case cases[] = {
      {"listing file cannot be created",
       [&] { return Scan(dir, {"-out=no/" + name}).output; },
       "Could not open no/" + shown + " for output\n"},
      {"database cannot be opened",
       [&] { return Scan(dir, {"-db=" + name}).output; },
       "Could not open database file " + shown + "\n"},
      {"comparison file cannot be created",
       [&] { return Scan(dir, {"-out=l.txt", "-compfile=no/" + name}).output; },
       "Could not open file no/" + shown + " (comparison file) for writing\n"},
      {"listing file cannot be written",
       [&] {
         // The summary is what reaches the listing file (and fails there).
         const std::string output = Scan(dir, {"-dir=empty", "-out=full" + name}).output;
         return output.substr(output.find("Could not"));
       },
       "Could not write file full" + shown + "\n"},
      {"comparison file cannot be written",
       [&] {
         return Scan(dir, {"-ns", "-dir=empty", "-out=l.txt", "-compfile=full" + name, "x"}).output;
       },
       "Could not write file full" + shown + "\n"},
      {"temp directory missing",
       [&] { return Scan(dir, {"-zip", "-dir=empty", "-temp=no" + name}).output; },
       "The temp directory no" + shown + " could not be located\n"},
      {"scratch directory cannot be made",
       [&] { return Scan(dir, {"-zip", "-dir=empty", "-temp=t" + name}).output; },
       "Could not create/access t" + shown + "/VORNINFO.XXX\n"},
      {"detector cannot open the file",
       [&] {
         return Captured([&] {
           DetectedFormat format;
           DetectFormat(dir / ("gone" + name), format);
         });
       },
       "Could not open file " + dir / ("gone" + shown) + "\n"},
      {"decoder cannot open the image",
       [&] {
         return Captured([&] {
           ScanContext context;
           context.current_path = dir / ("gone" + name);
           BeginImageEntry(context, kSuperNintendo);
         });
       },
       "Could not open file " + dir / ("gone" + shown) + "\n"},
      {"checksum cannot open the image",
       [&] {
         return Captured([&] {
           DetectedFormat format;
           uint32_t last = 0xFFFFFFFF;
           RomChecksum(dir / ("gone" + name), kLayoutUnknown, 100, format, last);
         });
       },
       "Could not open " + dir / ("gone" + shown) + " for reading\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(), c.message) << c.what;
  }
}

TEST(Messages, ArchiveMessagesNameTheArchiveWithItsControlBytesShown) {
  TempDir dir;
  WriteFile(dir / ("zip/" + kHostile + ".zip"), "not an archive at all");
  WriteFile(dir / ("arj/" + kHostile + ".arj"), "not an archive at all");
  WriteFile(dir / "empty/.keep", "");
  const std::string temp = "-temp=" + dir / "tmp";
  WriteFile(dir / "tmp/.keep", "");
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string message;
  } cases[] = {
      {{"-zip", "-ns", "-dir=zip", temp}, {}, "Could not read archive zip/" + kShown + ".zip\n"},
      {{"-arj", "-ns", "-dir=arj", temp},
       {"PATH=" + dir / "empty"},
       "Could not run the extractor lsar for arj/" + kShown + ".arj\n"},
  };
  for (const Case& c : cases) {
    RunResult r = Scan(dir, c.arguments, c.environment);
    EXPECT_EQ(r.output, c.message) << c.arguments.front();
    EXPECT_EQ(r.status, 0);
  }
}

}  // namespace
}  // namespace vorn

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
#include "listing/scan_output.h"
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

// What `run` printed.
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

TEST(Messages, OptionAndOutputErrorsNameTheFileAndEndWithStatusOne) {
  TempDir dir;
  const std::string name = kHostile;
  const std::string shown = kShown;
  WriteFile(dir / "empty/.keep", "");
  WriteFile(dir / ("folder" + name + "/.keep"), "");
  WriteFile(dir / ("db" + name), std::string(35, 'd'));
  // Outputs that cannot take what is written to them.
  ASSERT_EQ(symlink("/dev/full", (dir / ("full" + name)).c_str()), 0);
  // A temp directory whose scratch directory cannot be made.
  WriteFile(dir / ("t" + name + "/VORNINFO.XXX"), "a file, not a folder");

  struct Case {
    std::vector<std::string> arguments;
    std::string message;  // the end of what went to standard output
  };
  const Case cases[] = {
      {{"-out=no/" + name}, "Could not open no/" + shown + " for output\n"},
      {{"-db=" + name}, "Could not open database file " + shown + "\n"},
      // A database must be a regular file.
      {{"-db=folder" + name}, "Could not open database file folder" + shown + "\n"},
      {{"-out=l.txt", "-compfile=no/" + name},
       "Could not open file no/" + shown + " (comparison file) for writing\n"},
      // The summary is what reaches the listing file, and fails there.
      {{"-dir=empty", "-out=full" + name}, "Could not write file full" + shown + "\n"},
      {{"-ns", "-dir=empty", "-out=l.txt", "-compfile=full" + name},
       "Could not write file full" + shown + "\n"},
      {{"-db=db" + name, "-out=db" + name}, "Output file db" + shown + " is also an input file\n"},
      // A refused option ends the list where it stands: what follows is not
      // checked.
      {{"-db=db" + name, "-threads=0", "-out=db" + name},
       "The -threads= option takes a number from 1 to 16\n"},
      {{"-out=o" + name, "-compfile=o" + name},
       "Output file o" + shown + " is also another output file\n"},
      {{"-zip", "-dir=empty", "-temp=no" + name},
       "The temp directory no" + shown + " could not be located\n"},
      {{"-zip", "-dir=empty", "-temp=t" + name},
       "Could not create/access t" + shown + "/VORNINFO.XXX\n"},
  };
  for (const Case& c : cases) {
    RunResult r = Scan(dir, c.arguments);
    EXPECT_EQ(r.status, 1) << c.message;
    ASSERT_GE(r.output.size(), c.message.size()) << c.message;
    EXPECT_EQ(r.output.substr(r.output.size() - c.message.size()), c.message);
    EXPECT_EQ(r.errors, "");
  }
}

TEST(Messages, ImageThatCannotBeOpenedIsNamedWithItsControlBytesShown) {
  TempDir dir;
  const std::string path = dir / ("gone" + kHostile);
  const std::string shown = dir / ("gone" + kShown);
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string message;
  };
  const Case cases[] = {
      {"detector",
       [&] {
         DetectedFormat format;
         RenderedEntry entry;
         DetectFormat(path, format, entry.messages);
         ScanOutput output;
         AppendEntry(output, entry);  // the message goes out with the entry
       },
       "Could not open file " + shown + "\n"},
      {"decoder",
       [&] {
         ScanSettings settings;
         FileExamination file(settings);
         file.path = path;
         (void)BeginImageEntry(file, kSuperNintendo);
         ScanOutput output;
         AppendEntry(output, file.entry);
       },
       "Could not open file " + shown + "\n"},
      {"checksum",
       [&] {
         ScanSettings settings;
         settings.want_checksum = true;
         FileExamination file(settings);
         file.path = path;
         StartImageChecksum(file, ChecksumImage{ChecksumLayout::kUnknown, 100, 0, 0},
                            [](const RomFile& image, RomDigests& digests) {
                              return ReadUnknownFile(image, 100, digests);
                            });
         ScanOutput output;
         AppendEntry(output, file.entry);  // the message goes out with the entry
       },
       "Could not open " + shown + " for reading\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Captured(c.run), c.message) << c.what;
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

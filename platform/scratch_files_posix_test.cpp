/*
 * Runs the scratch file calls on real files, each test in a temporary folder of its own. Tests
 * that raise a signal do so inside a child process, so that the signal ends the child alone; the
 * parent then judges the wait status and what is left in the folder. Exit code 3 from a child
 * means that its set-up failed before the signal was raised.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/scratch_files.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::FileExists;
using test::InChild;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(CreateScratchFile, MakesANewFileForWritingAndReading) {
  TempDir dir;
  const std::string name = dir / "VORNDAT1.TMP";
  std::FILE* file = CreateScratchFile(name);
  ASSERT_NE(file, nullptr);
  ASSERT_GE(std::fputs("records", file), 0);
  // A stream open for both must be repositioned between a write and a read; this also goes back to
  // the first byte.
  std::rewind(file);
  char back[8] = {};
  EXPECT_EQ(std::fread(back, 1, 7, file), 7u);
  EXPECT_STREQ(back, "records");
  EXPECT_EQ(fs::status(name).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  std::fclose(file);
  RemoveScratchFile(name);
  EXPECT_FALSE(FileExists(name));
}

TEST(CreateScratchFile, AnEntryOfTheNameIsNeverWrittenThrough) {
  TempDir dir;
  WriteFile(dir / "TARGET", "precious");
  WriteFile(dir / "PLAIN.TMP", "a live run's records");
  fs::create_symlink(dir / "TARGET", dir / "LINK.TMP");
  fs::create_symlink(dir / "NOWHERE", dir / "DANGLING.TMP");
  fs::create_directory(dir / "FOLDER.TMP");
  for (const char* name : {"PLAIN.TMP", "LINK.TMP", "DANGLING.TMP", "FOLDER.TMP"}) {
    EXPECT_EQ(CreateScratchFile(dir / name), nullptr) << name;
    RemoveScratchFile(dir / name);  // not this run's: stays
    // symlink_status looks at the link itself, so the dangling link counts as present.
    EXPECT_TRUE(fs::symlink_status(dir / name).type() != fs::file_type::not_found) << name;
  }
  EXPECT_EQ(ReadFile(dir / "TARGET"), "precious");
  EXPECT_EQ(ReadFile(dir / "PLAIN.TMP"), "a live run's records");
  // Opening the dangling link with O_CREAT alone would have made its target.
  EXPECT_FALSE(FileExists(dir / "NOWHERE"));
}

TEST(CreateScratchFile, ASignalRemovesTheFilesThisRunMadeThenEndsTheProcess) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGBUS}) {
    TempDir dir;
    WriteFile(dir / "OTHER.TMP", "another run's");
    int status = InChild([&] {
      std::FILE* first = CreateScratchFile(dir / "ONE.TMP");
      std::FILE* second = CreateScratchFile(dir / "TWO.TMP");
      std::FILE* refused = CreateScratchFile(dir / "OTHER.TMP");
      std::FILE* gone = CreateScratchFile(dir / "GONE.TMP");
      // The refused name keeps no entry, so three of the four entries are in use here.
      if (!first || !second || refused || !gone) _exit(3);
      std::fclose(gone);
      RemoveScratchFile(dir / "GONE.TMP");
      // The removal of this name was disarmed with RemoveScratchFile, so the signal must leave the
      // new file alone.
      WriteFile(dir / "GONE.TMP", "made again by someone else");
      raise(signal_number);
      _exit(4);
    });
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's runtime has a SIGBUS handler of its own, which the
    // removal hands on to: it reports the signal and ends the process.
    if (signal_number == SIGBUS) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0)
          << test::DescribeWaitStatus(status);
    } else
#endif
    {
      // SIGBUS also ends the child by the signal: with no fault message set, the handler doesn't
      // exit with 1.
      EXPECT_TRUE(test::KilledBy(status, signal_number));
    }
    EXPECT_FALSE(FileExists(dir / "ONE.TMP"));
    EXPECT_FALSE(FileExists(dir / "TWO.TMP"));
    EXPECT_EQ(ReadFile(dir / "OTHER.TMP"), "another run's");
    EXPECT_EQ(ReadFile(dir / "GONE.TMP"), "made again by someone else");
  }
}

TEST(CreateScratchFile, AHandlerInstalledBeforeRunsAfterTheRemoval) {
  TempDir dir;
  int status = InChild([&] {
    // Must precede the first CreateScratchFile of the process: reserving the removal records the
    // action found then, and the handler restores it and raises the signal again.
    signal(SIGTERM, [](int) { _exit(7); });
    if (CreateScratchFile(dir / "ONE.TMP") == nullptr) _exit(3);
    raise(SIGTERM);
    _exit(0);
  });
  EXPECT_TRUE(test::ExitedWith(status, 7));
  EXPECT_FALSE(FileExists(dir / "ONE.TMP"));
}

TEST(CreateScratchFile, AnIgnoredSignalStaysIgnored) {
  TempDir dir;
  int status = InChild([&] {
    signal(SIGHUP, SIG_IGN);
    if (CreateScratchFile(dir / "ONE.TMP") == nullptr) _exit(3);
    raise(SIGHUP);
    _exit(0);
  });
  EXPECT_TRUE(test::ExitedWith(status, 0));
  // The ignored signal took no clean-up action, and _exit runs no destructors, so the file is
  // left.
  EXPECT_TRUE(FileExists(dir / "ONE.TMP"));
}

}  // namespace
}  // namespace vorn

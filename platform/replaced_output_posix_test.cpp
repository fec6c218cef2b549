/*
 * Exercises outputs on real files: the tests open them in a temporary folder, write through their
 * streams, then commit, abandon or end the process by a signal. Comparing or counting a folder's
 * entries, hidden ones included, also catches a new file left behind, which a look at the target
 * alone would miss. The signal tests run their outputs in a child process, because the signal ends
 * the process that receives it.
 */
#include "platform/replaced_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "platform/stop_signal.h"
#include "tests/support/process_state.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::FileExists;
using test::InChild;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Every entry of `folder` (hidden ones too) with its bytes, the target of a
// link, or what else it is.
std::map<std::string, std::string> Entries(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // Asked first, because is_regular_file follows links and would report a link to a file as the
    // file itself.
    if (entry.is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      entries[name] = ReadFile(entry.path().string());
    } else {
      entries[name] = entry.is_directory() ? "<folder>" : "<other>";
    }
  }
  return entries;
}

// The permission, set-id and sticky bits without the file type. A link is followed, and a failed
// stat is reported and gives 0.
unsigned ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The bytes may stay in the stream's buffer, so a refused write may show only at Commit. A failed
// ASSERT_TRUE leaves this helper but not the test that called it.
void Write(ReplacedOutput& output, const std::string& bytes) {
  ASSERT_TRUE(output);
  std::fwrite(bytes.data(), 1, bytes.size(), output.get());
}

TEST(ReplacedOutput, ACommitReplacesTheTargetAndKeepsItsMode) {
  TempDir dir;
  // A fixed umask makes the mode of a created file predictable: 0666 less 022 is 0644. It holds
  // for the whole process, so it is put back after the commits.
  const mode_t previous = ::umask(022);
  WriteFile(dir / "old.txt", "old bytes");
  // 0640 differs from the 0644 of a new file, so the check at the end can tell a mode carried over
  // from the default.
  ASSERT_EQ(::chmod((dir / "old.txt").c_str(), 0640), 0);
  ReplacedOutput old_target, new_target;
  ASSERT_TRUE(old_target.Open(dir / "old.txt"));
  ASSERT_TRUE(new_target.Open(dir / "new.txt"));
  EXPECT_NE(::fcntl(::fileno(old_target.get()), F_GETFD) & FD_CLOEXEC, 0);
  Write(old_target, "new bytes");
  Write(new_target, "fresh");
  // Until the commit the targets are as they were; the new files are hidden.
  EXPECT_EQ(ReadFile(dir / "old.txt"), "old bytes");
  EXPECT_FALSE(FileExists(dir / "new.txt"));
  // These are old.txt and the two hidden new files.
  EXPECT_EQ(Entries(dir.path()).size(), 3u);
  EXPECT_TRUE(old_target.Commit());
  EXPECT_TRUE(new_target.Commit());
  ::umask(previous);
  EXPECT_EQ(Entries(dir.path()),
            (std::map<std::string, std::string>{{"new.txt", "fresh"}, {"old.txt", "new bytes"}}));
  EXPECT_EQ(ModeOf(dir / "old.txt"), 0640u);
  EXPECT_EQ(ModeOf(dir / "new.txt"), 0644u);
}

TEST(ReplacedOutput, AnAbandonedOutputLeavesTheTargetAsItWas) {
  TempDir dir;
  WriteFile(dir / "old.txt", "old bytes");
  {
    ReplacedOutput kept, absent, dropped;
    ASSERT_TRUE(kept.Open(dir / "old.txt"));
    ASSERT_TRUE(absent.Open(dir / "absent.txt"));
    Write(kept, "lost");
    Write(absent, "lost");
    // One output is abandoned by a call; absent, with bytes written, and dropped, still empty, are
    // left to their destructors.
    kept.Abandon();
    ASSERT_TRUE(dropped.Open(dir / "dropped.txt"));
    // The owner's end without a commit abandons it too.
  }
  EXPECT_EQ(Entries(dir.path()), (std::map<std::string, std::string>{{"old.txt", "old bytes"}}));
}

TEST(ReplacedOutput, ALinkIsFollowedAndStaysALink) {
  TempDir dir;
  WriteFile(dir / "lists/real.txt", "old");
  // chain.txt takes two steps to lists/real.txt, while dangling.txt names a file that does not
  // exist yet in a folder that does.
  fs::create_symlink("lists/real.txt", dir / "link.txt");
  fs::create_symlink("link.txt", dir / "chain.txt");
  fs::create_symlink("lists/later.txt", dir / "dangling.txt");
  for (const char* name : {"chain.txt", "dangling.txt"}) {
    ReplacedOutput output;
    ASSERT_TRUE(output.Open(dir / name)) << name;
    // The link's own name serves as the bytes, so the listing shows which link led to which file.
    Write(output, name);
    EXPECT_TRUE(output.Commit());
  }
  EXPECT_EQ(Entries(dir.path()), (std::map<std::string, std::string>{
                                     {"chain.txt", "-> link.txt"},
                                     {"dangling.txt", "-> lists/later.txt"},
                                     {"link.txt", "-> lists/real.txt"},
                                     {"lists", "<folder>"},
                                 }));
  EXPECT_EQ(Entries(dir / "lists"), (std::map<std::string, std::string>{
                                        {"later.txt", "dangling.txt"}, {"real.txt", "chain.txt"}}));
}

TEST(ReplacedOutput, WhatCannotBeReplacedIsNotOpenedAndLeftAsItIs) {
  TempDir dir;
  WriteFile(dir / "folder/keep.txt", "k");
  WriteFile(dir / "locked.txt", "locked");
  ASSERT_EQ(::chmod((dir / "locked.txt").c_str(), 0444), 0);
  WriteFile(dir / "shut/inside.txt", "inside");
  ASSERT_EQ(::chmod((dir / "shut").c_str(), 0555), 0);
  // A link to itself never reaches a file; FollowLinks gives up with ELOOP once its count passes
  // 40.
  fs::create_symlink("loop.txt", dir / "loop.txt");
  // Root may write whatever the mode bits say, so the permission cases are tried only as another
  // user.
  const bool privileged = ::geteuid() == 0;
  for (const std::string& target : {dir / "folder", dir / "folder/", dir / "no/such/out.txt",
                                    dir / "loop.txt", std::string()}) {
    ReplacedOutput output;
    EXPECT_FALSE(output.Open(target)) << target;
  }
  if (!privileged) {
    // locked.txt is refused although its folder would allow a rename over it; inside.txt is
    // refused because its folder takes no new file.
    for (const std::string& target : {dir / "locked.txt", dir / "shut/inside.txt"}) {
      ReplacedOutput output;
      EXPECT_FALSE(output.Open(target)) << target;
    }
  }
  ::chmod((dir / "shut").c_str(), 0755);
  EXPECT_EQ(ReadFile(dir / "locked.txt"), "locked");
  EXPECT_EQ(Entries(dir / "shut"), (std::map<std::string, std::string>{{"inside.txt", "inside"}}));
}

TEST(ReplacedOutput, ADeviceOrAFifoIsWrittenAsAStream) {
  TempDir dir;
  ReplacedOutput null;
  ASSERT_TRUE(null.Open("/dev/null"));
  Write(null, "gone");
  EXPECT_TRUE(null.Commit());
  if (fs::exists("/dev/full")) {
    ReplacedOutput full;
    ASSERT_TRUE(full.Open("/dev/full"));
    Write(full, "no room");
    // The few bytes wait in the stream's buffer, so the device refuses them when Commit flushes.
    EXPECT_FALSE(full.Commit());
  }
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::string read;
  // Opening a FIFO for writing waits for a reader, so one must run in another thread before Open.
  // It reads until Commit closes the stream, and the join comes after that.
  std::thread reader([&] { read = ReadFile(dir / "fifo"); });
  ReplacedOutput fifo;
  ASSERT_TRUE(fifo.Open(dir / "fifo"));
  Write(fifo, "streamed");
  EXPECT_TRUE(fifo.Commit());
  reader.join();
  EXPECT_EQ(read, "streamed");
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_EQ(Entries(dir.path()).size(), 1u);
}

// Outputs committed as one: when one cannot take all its bytes, none
// replaces its target.
TEST(CommitOutputs, AllOrNone) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  WriteFile(dir / "a.txt", "old a");
  ReplacedOutput a, full, b;
  ASSERT_TRUE(a.Open(dir / "a.txt"));
  ASSERT_TRUE(full.Open("/dev/full"));
  ASSERT_TRUE(b.Open(dir / "b.txt"));
  Write(a, "new a");
  Write(full, "x");
  Write(b, "new b");
  // All three are flushed first; full fails there, so neither a nor b is renamed. Just the output
  // that failed is returned, and the new files of the other two are removed.
  EXPECT_EQ(CommitOutputs({&a, &full, &b}), std::vector<const ReplacedOutput*>{&full});
  EXPECT_EQ(Entries(dir.path()), (std::map<std::string, std::string>{{"a.txt", "old a"}}));

  // An output never opened has nothing finished to rename and does not count as a failure.
  ReplacedOutput unopened, c;
  ASSERT_TRUE(c.Open(dir / "a.txt"));
  Write(c, "newer a");
  EXPECT_TRUE(CommitOutputs({&unopened, &c}).empty());
  EXPECT_EQ(ReadFile(dir / "a.txt"), "newer a");
}

TEST(ReplacedOutput, PathsPastTheSystemsLimit) {
  TempDir dir;
  WriteFile(dir / "deep.txt", "old");
  const std::string path = test::PathPastTheLimit(dir / "deep.txt");
  // Makes sure the path really exceeds 4096 bytes, the Linux limit for a path given to one system
  // call.
  ASSERT_GT(path.size(), 4096u);
  ReplacedOutput output;
  ASSERT_TRUE(output.Open(path));
  Write(output, "long");
  EXPECT_TRUE(output.Commit());
  EXPECT_EQ(Entries(dir.path()), (std::map<std::string, std::string>{{"deep.txt", "long"}}));
}

// A signal that ends the process removes the new file: the target stays.
TEST(ReplacedOutput, ASignalRemovesTheNewFile) {
  for (StopPolicy policy : {StopPolicy::kEndNow, StopPolicy::kAtFileBoundary}) {
    TempDir dir;
    WriteFile(dir / "out.txt", "old");
    const int status = InChild([&] {
      HandleSignals(policy);
      ReplacedOutput output;
      // _exit runs no destructors, so only the signal's clean-up can remove the new file. The
      // codes 3, 4 and 5 mark the step at which a child ended without being killed.
      if (!output.Open(dir / "out.txt")) _exit(3);
      std::fputs("half", output.get());
      std::fflush(output.get());
      // Under this policy the first signal is merely recorded and the second one, raised below,
      // ends the process.
      if (policy == StopPolicy::kAtFileBoundary) {
        raise(SIGTERM);  // only asks the run to stop
        if (!StopRequested()) _exit(4);
      }
      raise(SIGTERM);
      _exit(5);
    });
    EXPECT_TRUE(test::KilledBy(status, SIGTERM));
    EXPECT_EQ(Entries(dir.path()), (std::map<std::string, std::string>{{"out.txt", "old"}}));
  }
}

// A run that stops at file boundaries still ends at once when the stop
// signal comes while it waits for a FIFO's reader.
TEST(ReplacedOutput, AStopSignalEndsAWaitForAFifosReader) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer holds a signal back until a waiting system call returns";
#endif
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  WriteFile(dir / "other.txt", "old");
  test::Child child = test::StartChild(test::BodyInChild([&] {
    HandleSignals(StopPolicy::kAtFileBoundary);
    // The regular output stays open during the wait, so that its hidden file must also be gone
    // once the signal has ended the child.
    ReplacedOutput other, fifo;
    if (!other.Open(dir / "other.txt")) _exit(3);
    WriteFile(dir / "waiting", "");
    fifo.Open(dir / "fifo");  // waits for a reader that never comes
    _exit(4);
  }));
  // The marker file appears shortly before the child blocks, so the process state is checked as
  // well; a signal sent earlier would not test the wait.
  EXPECT_TRUE(test::WaitUntil([&] {
    return FileExists(dir / "waiting") && test::WaitsToOpenAFifo(child.pid());
  })) << "the child never came to open the FIFO";
  ::kill(child.pid(), SIGTERM);
  // Without SIGKILL the Wait below could block for good. The check for SIGTERM then fails too, as
  // another signal ended the child.
  if (!test::WaitUntil([&] { return child.Ended(); })) {
    ::kill(child.pid(), SIGKILL);
    ADD_FAILURE() << "the stop signal did not end the wait";
  }
  EXPECT_TRUE(test::KilledBy(child.Wait().wait_status, SIGTERM));
  EXPECT_EQ(Entries(dir.path()).size(), 3u);  // fifo, other.txt, waiting
  EXPECT_EQ(ReadFile(dir / "other.txt"), "old");
}

}  // namespace
}  // namespace vorn

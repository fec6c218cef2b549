/*
 * Compares what the queue prints at several thread counts, and when worker threads fail to start,
 * with the output of a one-thread run, which serves as the reference. One helper hands files
 * straight to the queue, the other lets the folder walk do it; each builds its own settings and
 * output per run, so runs over the same folder differ only in threads. The failing thread starter
 * keeps its state in globals, because StartThread is a plain function pointer, and its counter
 * must be reset before each run.
 */
#include "scan/examination_queue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "listing/scan_output.h"
#include "listing/scan_settings.h"
#include "scan/archive_expansion.h"
#include "scan/listed_file.h"
#include "scan/name_matches.h"
#include "scan/scan_options.h"
#include "scan/walk.h"
#include "tests/support/archive_builders.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

// The name of the `i`th file.
std::string Name(int i) {
  std::string name = "F";
  name += std::to_string(i);
  name += ".BIN";
  return name;
}

// Hands the queue large files (each one a worker's), with a report of the
// walk's between them, and returns what the run printed.
std::string QueueRun(const test::TempDir& dir, int threads,
                     StartThread start_thread = StartSystemThread) {
  ScanSettings settings;
  ScanOutput output;
  ScanOptions options;
  // Text still buffered from before would otherwise be flushed into the capture.
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  {
    // The inner scope ends the queue, and with it the workers, before the capture is read and the
    // totals are checked.
    ExaminationQueue queue(settings, options, output, threads, start_thread);
    for (int i = 0; i < 40; ++i) {
      const std::string name = Name(i);
      FileToExamine file;
      file.path = dir / name;
      file.listing_prefix = name + " ";
      // Must equal the size the tests write, since the queue is given this number and no open
      // descriptor.
      file.size = 100 * 1024;
      queue.Examine(std::move(file));
      // True for i = 9, 19, 29 and 39, which gives the four archives expected below.
      if (i % 10 == 9) {
        RenderedEntry report;
        report.messages = "after ";
        report.messages += name;
        report.messages += '\n';
        report.archives_examined = 1;
        queue.Report(std::move(report));
      }
    }
    // Called explicitly because it throws what a worker threw, while the destructor throws
    // nothing.
    queue.AppendQueued();
  }
  std::fflush(stdout);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output.files_examined, 40);
  EXPECT_EQ(output.archives_examined, 4);
  return printed;
}

TEST(ExaminationQueue, ReportsOfTheWalkKeepTheirPlaceAmongTheEntries) {
  test::TempDir dir;
  for (int i = 0; i < 40; ++i) {
    test::WriteFile(dir / Name(i), std::string(100 * 1024, 'x'));
  }
  const std::string one = QueueRun(dir, 1);
  // The reference's own order is checked first, as the other runs are only compared with it. The "
  // [UNKN" tells an entry from the report, which also holds the name.
  ASSERT_NE(one.find("F9.BIN [UNKN"), std::string::npos) << one;
  ASSERT_LT(one.find("F9.BIN [UNKN"), one.find("after F9.BIN\n"));
  ASSERT_LT(one.find("after F9.BIN\n"), one.find("F10.BIN [UNKN"));
  for (int threads : {2, 8, 16}) EXPECT_EQ(QueueRun(dir, threads), one) << threads << " threads";
}

// Walks `dir` (with -r, -f and -zip) as vornscan's driver does and returns
// what the run printed: small files the workers open themselves, large ones,
// and archives, which the workers read.
std::string WalkRun(const test::TempDir& dir, int threads, StartThread start_thread) {
  ScanSettings settings;
  settings.want_checksum = true;
  ScanOutput output;
  ScanOptions options;
  options.include_patterns = {"*.*"};
  // The trailing slash is part of the prefix cut from listed paths, leaving "S/F0.BIN" rather than
  // "/S/F0.BIN".
  options.scan_directory = dir.path() + "/";
  options.recursive = true;
  options.archive_kinds[kZip] = true;
  options.any_archive = true;
  const test::TempDir temp;
  options.temp_directory = temp.path();
  ScratchFolders scratch;
  EXPECT_TRUE(PrepareScratchDirectory(options, scratch).ok());
  NameMatches matches;
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  {
    ExaminationQueue queue(settings, options, output, threads, start_thread);
    EXPECT_TRUE(WalkScanDirectory(queue, options, scratch, matches).ok());
    queue.AppendQueued();
  }
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Worker starts fail from the `fail_from`th on (counted from 0), as the
// system's do once it makes no more threads.
int starts = 0;
int fail_from = 0;
std::thread StartFailing(std::function<void()> work) {
  // The failing call is counted too: with fail_from 1 the first call starts a thread, the second
  // throws, and starts ends at 2.
  if (starts++ >= fail_from) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return std::thread(std::move(work));
}

TEST(ExaminationQueue, WorkersThatCannotBeStartedLeaveTheFilesToTheOthers) {
  test::TempDir dir;
  for (int i = 0; i < 40; ++i) {
    test::WriteFile(dir / Name(i), std::string(100 * 1024, static_cast<char>('a' + i % 26)));
  }
  for (int i = 0; i < 300; ++i) {
    // Sizes run from 1 to 2094 bytes.
    test::WriteFile(dir / ("S/" + Name(i)),
                    std::string(1 + i * 7, static_cast<char>('A' + i % 26)));
  }
  for (int i = 0; i < 12; ++i) {
    std::vector<test::Member> members;
    for (int m = 0; m < 3; ++m) {
      // Members of 256, 4096 and 65536 bytes, filled with the archive's number.
      members.push_back({Name(m), std::string(size_t{1} << (8 + 4 * m), static_cast<char>(i))});
    }
    test::WriteFile(dir / ("Z/A" + std::to_string(i) + ".ZIP"), test::StoredZip(members));
  }
  const std::string queued = QueueRun(dir, 1);
  const std::string walked = WalkRun(dir, 1, StartSystemThread);
  // Only the subfolder holds an F299, so this shows that the walk descended; the next check finds
  // the last member of the last archive.
  ASSERT_NE(walked.find("F299.BIN"), std::string::npos);
  ASSERT_NE(walked.find("A11.ZIP       File=F2.BIN"), std::string::npos) << walked;
  for (int threads : {2, 8}) {
    // No worker, one worker, and all but the last; with 2 threads the latter two coincide.
    for (int first_failing : {0, 1, threads - 1}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, the first failing " +
                   std::to_string(first_failing));
      fail_from = first_failing;
      starts = 0;
      EXPECT_EQ(QueueRun(dir, threads, StartFailing), queued);
      // The queue stops asking after the first failure: 8 threads with the second failing make 2
      // calls, not 8.
      EXPECT_EQ(starts, first_failing + 1);
      starts = 0;
      EXPECT_EQ(WalkRun(dir, threads, StartFailing), walked);
    }
  }
}

}  // namespace
}  // namespace vorn

/*
 * Checks RunJobs with counters that its jobs raise from several threads, and JobThreads against
 * the processor count of the machine at hand, so that the expectations also hold on a single
 * processor.
 */
#include "refdata/thread_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/processor_count.h"

namespace vorn {
namespace {

TEST(RunJobs, RunsEveryJobOnceTheFirstOnTheCallingThread) {
  for (int count : {0, 1, 2, 16}) {
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
    std::thread::id first;
    RunJobs(count, [&](int index) {
      // Job 0 alone writes this plain variable, and RunJobs returns after it, so the comparison
      // below needs no lock.
      if (index == 0) first = std::this_thread::get_id();
      ++runs[static_cast<std::size_t>(index)];
    });
    for (const std::atomic<int>& run : runs) EXPECT_EQ(run.load(), 1) << count;
    if (count > 0) {
      EXPECT_EQ(first, std::this_thread::get_id());
    }
  }
}

TEST(RunJobs, ThrowsTheFirstJobsExceptionAfterAllEnded) {
  std::atomic<int> ended{0};
  try {
    RunJobs(8, [&](int index) {
      ++ended;
      if (index == 5 || index == 3) throw std::runtime_error(std::to_string(index));
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& failure) {
    // Job 5 may throw earlier in time, but failures are kept by index, so 3 comes out.
    EXPECT_STREQ(failure.what(), "3");
  }
  EXPECT_EQ(ended.load(), 8);
}

TEST(JobThreads, OnePerProcessorAtMostSixteenNoneForLittleWork) {
  const int processors = std::min(ProcessorsAvailable(), kMaximumJobThreads);
  EXPECT_EQ(JobThreads(0, 1000), 1);
  // 1999 / 1000 rounds down to one share.
  EXPECT_EQ(JobThreads(1999, 1000), 1);
  EXPECT_EQ(JobThreads(2000, 1000), std::min(2, processors));
  EXPECT_EQ(JobThreads(uint64_t{1} << 40, 1000), processors);
}

}  // namespace
}  // namespace vorn

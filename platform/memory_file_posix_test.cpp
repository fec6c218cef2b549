// The pool of memory files: files sized for their bytes, within the budget,
// kept ones reused, a caller that waits served when a file comes back, and
// never left waiting for bytes that parked files hold.
#include "platform/memory_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/process_state.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"

namespace vorn {
namespace {

uint64_t SizeOf(const MemoryFile& file) {
  struct stat st;
  return fstat(file.descriptor(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : UINT64_MAX;
}

TEST(MemoryFiles, FilesAreSizedWithinTheBudgetAndKeptOnesServeAgain) {
  MemoryFiles pool(1000, 1);
  MemoryFile first = pool.Take(600, false);
  ASSERT_TRUE(first);
  EXPECT_EQ(SizeOf(first), 600u);
  ASSERT_EQ(pwrite(first.descriptor(), "abc", 3, 0), 3);
  // 600 and 500 do not fit in 1000.
  EXPECT_FALSE(pool.Take(500, false));
  EXPECT_FALSE(pool.Take(1001, true));
  const int descriptor = first.descriptor();
  first.Reset();
  EXPECT_EQ(pool.taken(), 600u);  // kept, its pages in place
  // The kept file serves, sized anew and read from its start.
  MemoryFile again = pool.Take(900, false);
  ASSERT_TRUE(again);
  EXPECT_EQ(again.descriptor(), descriptor);
  EXPECT_EQ(SizeOf(again), 900u);
  EXPECT_EQ(lseek(again.descriptor(), 0, SEEK_CUR), 0);
  EXPECT_EQ(pool.taken(), 900u);
  // A file handed on counts no more.
  const int released = again.Release();
  EXPECT_EQ(pool.taken(), 0u);
  close(released);
  EXPECT_EQ(pool.most_taken(), 900u);
}

TEST(MemoryFiles, AWaitingCallerIsServedWhenAFileComesBackButNeverWaitsForParkedOnes) {
  MemoryFiles pool(1000, 0);
  MemoryFile in_flight = pool.Take(700, false);
  ASSERT_TRUE(in_flight);
  // The file comes back once the caller waits for it.
  const int caller = gettid();
  bool caller_waited = false;
  std::thread giver([&] {
    caller_waited = test::WaitUntil([caller] { return test::ThreadAsleep(caller); });
    in_flight.Reset();
  });
  MemoryFile waited = pool.Take(700, true);
  giver.join();
  EXPECT_TRUE(caller_waited) << "the caller never waited";
  ASSERT_TRUE(waited);
  waited.Reset();

  MemoryFile parked = pool.Take(700, true, true);
  ASSERT_TRUE(parked);
  // 700 parked: 400 can never fit beside them, and the caller does not wait.
  EXPECT_FALSE(pool.Take(400, true));
  // 250 could fit once the file in flight comes back, so the caller waits;
  // it stops waiting once more parked bytes leave no room for it.
  MemoryFile small = pool.Take(100, false);
  ASSERT_TRUE(small);
  bool served = true;
  std::atomic<int> waiter_id{0};
  std::thread waiter([&] {
    waiter_id = gettid();
    served = static_cast<bool>(pool.Take(250, true));
  });
  EXPECT_TRUE(test::WaitUntil([&] { return waiter_id != 0 && test::ThreadAsleep(waiter_id); }))
      << "the caller never waited";
  MemoryFile more_parked = pool.Take(150, false, true);
  ASSERT_TRUE(more_parked);
  waiter.join();
  EXPECT_FALSE(served);
}

}  // namespace
}  // namespace vorn

/*
 * Polls a condition on the calling thread, so one that blocks can outlast the deadline.
 */
#include "tests/support/wait_until.h"

#include <thread>

namespace vorn::test {

::testing::AssertionResult WaitUntil(const std::function<bool()>& condition,
                                     std::chrono::milliseconds deadline) {
  // The steady clock ignores changes to the system time.
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    // Checked only after a failed look, so even a zero deadline gets one.
    if (std::chrono::steady_clock::now() >= end) {
      return ::testing::AssertionFailure() << "still not so after " << deadline.count() << " ms";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return ::testing::AssertionSuccess();
}

}  // namespace vorn::test

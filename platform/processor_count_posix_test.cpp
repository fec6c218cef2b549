/*
 * Compares the count with the affinity mask, then narrows the mask to one processor and expects
 * the count to follow.
 */
#include "platform/processor_count.h"

#include <sched.h>

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(ProcessorsAvailable, CountsTheAffinityMaskNotTheMachine) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(ProcessorsAvailable(), CPU_COUNT(&before));

  // Held to the first processor of the mask: one.
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(ProcessorsAvailable(), 1);
  // Put back so that later tests in this process do not run on one processor.
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

}  // namespace
}  // namespace vorn

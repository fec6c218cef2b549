/*
 * Checks what Status and Result report after success and after failure, including that a message
 * comes back unchanged.
 */
#include "platform/status.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vorn {
namespace {

TEST(Status, OkByDefaultAndAFailureKeepsItsMessageExactly) {
  const Status ok;
  EXPECT_TRUE(ok.ok());
  EXPECT_TRUE(ok.message().empty());

  const Status failed = Status::Failure("Could not open file a.txt\n");
  EXPECT_FALSE(failed.ok());
  EXPECT_FALSE(static_cast<bool>(failed));
  EXPECT_EQ(failed.message(), "Could not open file a.txt\n");

  // A failure already reported where it happened has nothing left to print.
  EXPECT_FALSE(Status::Failure("").ok());
}

TEST(Status, AResultHoldsAValueOrTheFailure) {
  // A unique_ptr cannot be copied, so this compiles only while Result moves its value in.
  Result<std::unique_ptr<int>> value(std::make_unique<int>(7));
  ASSERT_TRUE(value.ok());
  EXPECT_TRUE(value.status().ok());
  // The first star gives the unique_ptr in the Result, the second its int.
  EXPECT_EQ(**value, 7);

  const Result<std::string> failed(Status::Failure("Out of memory\n"));
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.status().message(), "Out of memory\n");
}

}  // namespace
}  // namespace vorn

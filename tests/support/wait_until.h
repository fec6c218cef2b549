// Waiting in a test for something that another process or thread does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace vorn::test {

// Long enough for a loaded machine; a wait this long means a fault.
constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(20);

// Looks at `condition` every few milliseconds until it holds (success) or
// `deadline` has passed (a failure that says how long it waited).
::testing::AssertionResult WaitUntil(const std::function<bool()>& condition,
                                     std::chrono::milliseconds deadline = kPatience);

}  // namespace vorn::test

/*
 * Reads stretches inside, across and past the end of a ten-byte file, then checks that the stream
 * still stands where it was put.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/positioned_read.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

TEST(ReadAt, ReadsTheStretchAskedForAndLeavesTheStreamAlone) {
  std::FILE* file = test::FileWith("0123456789");
  std::fseek(file, 2, SEEK_SET);
  struct Case {
    uint64_t offset;
    size_t count;
    std::string expected;
  } cases[] = {
      {0, 3, "012"}, {7, 3, "789"}, {8, 5, "89"}, {10, 1, ""}, {1u << 30, 4, ""}, {4, 0, ""},
  };
  for (const Case& c : cases) {
    std::string got(c.count, '\0');
    // Shrunk to the bytes read: offset 8 with count 5 leaves "89".
    got.resize(ReadAt(file, c.offset, got.data(), c.count));
    EXPECT_EQ(got, c.expected) << c.offset;
  }
  EXPECT_EQ(std::ftell(file), 2);
  EXPECT_EQ(std::fgetc(file), '2');
  std::fclose(file);
}

}  // namespace
}  // namespace vorn

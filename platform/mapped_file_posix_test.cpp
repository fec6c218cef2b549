/*
 * Checks mappings of short, empty and many-page files, before and after their stream is closed,
 * and the refusal of a pipe.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/mapped_file.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

TEST(MappedFile, HoldsTheBytesTheFileHasWhenMapped) {
  for (const std::string& bytes : {std::string("0123456789"), std::string(), std::string(70000, 'x')}) {
    std::FILE* file = test::FileWith(bytes);
    MappedFile mapping;
    ASSERT_TRUE(mapping.Map(file)) << bytes.size();
    EXPECT_EQ(mapping.bytes(), bytes);
    // An empty file leaves no mapping behind, so a second Map would not be refused.
    if (!bytes.empty()) {
      EXPECT_FALSE(mapping.Map(file));  // mapped once only
    }
    std::fclose(file);
    EXPECT_EQ(mapping.bytes(), bytes);  // the mapping outlives the stream
  }
}

TEST(MappedFile, OnlyRegularFilesAreMapped) {
  // A pipe has a valid descriptor, so it is the file type check that must refuse it.
  std::FILE* pipe = popen("true", "r");
  ASSERT_NE(pipe, nullptr);
  MappedFile mapping;
  EXPECT_FALSE(mapping.Map(pipe));
  EXPECT_TRUE(mapping.bytes().empty());
  pclose(pipe);
}

}  // namespace
}  // namespace vorn

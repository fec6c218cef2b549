/*
 * Runs a listing against a device that refuses its bytes and expects the closing step to report
 * the loss by file name.
 */
#include "listing/scan_files.h"

#include <gtest/gtest.h>

#include <string>

#include "listing/listing_output.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

TEST(CloseScanFiles, ReportsAListingThatCouldNotBeWritten) {
  if (!test::FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScanContext context;
  // Opening succeeds: /dev/full fails writes with ENOSPC, not opens.
  ASSERT_TRUE(OpenListingFile(context, "/dev/full"));
  AddEntryLine(context, "a line that never reaches the disk");
  AppendEntry(context);
  std::string message;
  EXPECT_FALSE(CloseScanFiles(context, message));
  EXPECT_EQ(message, "Could not write file /dev/full\n");
  EXPECT_FALSE(context.listing_file.open());
}

}  // namespace
}  // namespace vorn

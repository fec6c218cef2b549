/*
 * Checks the messages that opening and closing the scan's files give on failure, and that closing
 * releases the files. Failures are provoked with a full device, a path in a folder that does not
 * exist, and a folder given as the database.
 */
#include "listing/scan_files.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace vorn {
namespace {

TEST(CloseScanFiles, ReportsAListingThatCouldNotBeWritten) {
  // Opening this device works but writing to it fails for lack of space; systems without it skip
  // the test.
  if (!test::FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScanOutput output;
  ScanSettings settings;
  ASSERT_TRUE(OpenListingFile(output, "/dev/full").ok());
  RenderedEntry entry;
  entry.listing = "a line that never reaches the disk\r\n";
  AppendEntry(output, entry);
  // The short line fits in the listing's large buffer, so the failed write shows only when closing
  // commits the stream.
  Status closed = CloseScanFiles(output, settings);
  EXPECT_FALSE(closed.ok());
  EXPECT_EQ(closed.message(), "Could not write file /dev/full\n");
  EXPECT_FALSE(output.listing_file.open());
}

TEST(OpenScanFiles, FailuresCarryTheirMessages) {
  test::TempDir dir;
  const std::string missing = dir / "no/such";
  ScanOutput output;
  ScanSettings settings;
  EXPECT_EQ(OpenListingFile(output, missing).message(),
            "Could not open " + missing + " for output\n");
  EXPECT_EQ(OpenDatabaseFile(settings, missing).message(),
            "Could not open database file " + missing + "\n");
  // A database must be a regular file.
  EXPECT_EQ(OpenDatabaseFile(settings, dir.path()).message(),
            "Could not open database file " + dir.path() + "\n");
  EXPECT_EQ(OpenComparisonFile(output, missing).message(),
            "Could not open file " + missing + " (comparison file) for writing\n");
  test::WriteFile(dir / "all.db", std::string(70, 'x'));
  ASSERT_TRUE(OpenDatabaseFile(settings, dir / "all.db").ok());
  EXPECT_EQ(settings.database_size, 70);
  // No output was opened here, and absent outputs do not make closing fail.
  EXPECT_TRUE(CloseScanFiles(output, settings).ok());
  EXPECT_FALSE(settings.database_file);
}

}  // namespace
}  // namespace vorn

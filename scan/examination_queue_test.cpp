#include "scan/examination_queue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "listing/scan_output.h"
#include "listing/scan_settings.h"
#include "scan/listed_file.h"
#include "scan/scan_options.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

// The name of the `i`th file.
std::string Name(int i) {
  std::string name = "F";
  name += std::to_string(i);
  name += ".BIN";
  return name;
}

// Hands the queue large files (each one a worker's), with a report of the
// walk's between them, and returns what the run printed.
std::string QueueRun(const test::TempDir& dir, int threads) {
  ScanSettings settings;
  ScanOutput output;
  ScanOptions options;
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  {
    ExaminationQueue queue(settings, options, output, threads);
    for (int i = 0; i < 40; ++i) {
      const std::string name = Name(i);
      FileToExamine file;
      file.path = dir / name;
      file.listing_prefix = name + " ";
      file.size = 100 * 1024;
      queue.Examine(std::move(file));
      if (i % 10 == 9) {
        RenderedEntry report;
        report.messages = "after ";
        report.messages += name;
        report.messages += '\n';
        report.archives_examined = 1;
        queue.Report(std::move(report));
      }
    }
    queue.AppendQueued();
  }
  std::fflush(stdout);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output.files_examined, 40);
  EXPECT_EQ(output.archives_examined, 4);
  return printed;
}

TEST(ExaminationQueue, ReportsOfTheWalkKeepTheirPlaceAmongTheEntries) {
  test::TempDir dir;
  for (int i = 0; i < 40; ++i) {
    test::WriteFile(dir / Name(i), std::string(100 * 1024, 'x'));
  }
  const std::string one = QueueRun(dir, 1);
  ASSERT_NE(one.find("F9.BIN [UNKN"), std::string::npos) << one;
  ASSERT_LT(one.find("F9.BIN [UNKN"), one.find("after F9.BIN\n"));
  ASSERT_LT(one.find("after F9.BIN\n"), one.find("F10.BIN [UNKN"));
  for (int threads : {2, 8, 16}) EXPECT_EQ(QueueRun(dir, threads), one) << threads << " threads";
}

}  // namespace
}  // namespace vorn

// The summary block after the walk: the counts of examined files and archives,
// and the count of each console family.
#pragma once

#include "listing/scan_output.h"

namespace vorn {

// Appends the summary block to the run's output: the four lines on the
// screen, then the same four lines, with "\r\n", in the listing file.
void PrintSummary(ScanOutput& output);

}  // namespace vorn

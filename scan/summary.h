// The summary block after the walk: the counts of examined files and archives,
// the count of each console family, and how many games of each DAT (-dat=)
// the walk found whole.
#pragma once

#include "listing/scan_output.h"
#include "refdata/dat_index.h"

namespace vorn {

// Appends the summary block to the run's output: the four lines and a "Have
// %u of %u games in %s" line for each DAT of `dats` in their order (HaveLine)
// on the screen, then the same lines, with "\r\n", in the listing file.
void PrintSummary(ScanOutput& output, const DatCatalog& dats);

}  // namespace vorn

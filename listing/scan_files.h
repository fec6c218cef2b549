// The scan's files: the listing file (-out=), the comparison file
// (-compfile=), the JSON Lines file (-json=), the missing list (-missing=)
// and the fixdat (-fixdat=), which the run's output owns, and the database
// (-db=) and the DATs (-dat=), which its settings hold. The driver opens them
// while it reads the options and closes them at the end of the run. The
// outputs are written beside their targets (platform/replaced_output.h) and
// replace them only when the run ends well. Each failure carries the message
// the program prints for it.
#pragma once

#include <string>
#include <vector>

#include "listing/scan_output.h"
#include "listing/scan_settings.h"
#include "platform/status.h"
#include "refdata/dat_file.h"

namespace vorn {

// Opens the listing file for binary writing, beside its target.
// Fails with "Could not open %s for output\n".
Status OpenListingFile(ScanOutput& output, const std::string& name);

// Opens the database for binary reading, only when it is a regular file (a
// FIFO or a device would block or never end), and measures it.
// Fails with "Could not open database file %s\n".
Status OpenDatabaseFile(ScanSettings& settings, const std::string& name);

// Opens the comparison file, beside its target; it takes the place of an
// earlier one, which a good end leaves empty.
// Fails with "Could not open file %s (comparison file) for writing\n".
Status OpenComparisonFile(ScanOutput& output, const std::string& name);

// Opens the JSON Lines file, beside its target.
// Fails with "Could not open %s for output\n".
Status OpenJsonFile(ScanOutput& output, const std::string& name);

// Opens the missing list or the fixdat, beside its target; only a complete
// walk writes it (WriteDatReports). Fails with "Could not open %s for
// output\n".
Status OpenMissingFile(ScanOutput& output, const std::string& name);
Status OpenFixdatFile(ScanOutput& output, const std::string& name);

// At the end of a complete walk: the games of the run's DATs not found whole
// into the missing list (MissingGamesText) and the fixdat (FixdatText), those
// that are open.
void WriteDatReports(ScanOutput& output, const ScanSettings& settings);

// Writes the head of the comparison file (ComparisonHead in
// refdata/comparison_record.h), when it is open, for the listing file named
// `listing_name`.
void WriteComparisonHead(ScanOutput& output, const std::string& listing_name);

// Closes the run's files and leaves them absent. With `keep` (a run that
// ended well, or was stopped at a file boundary) the outputs take their
// targets' places, all of them or none (the missing list and the fixdat
// only when written): fails when a write to one did not complete, with
// "Could not write file %s\n" for each such file, and then every target
// stays as it was. Without `keep` every target stays as it was.
Status CloseScanFiles(ScanOutput& output, ScanSettings& settings, bool keep = true);

}  // namespace vorn

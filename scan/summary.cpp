/*
 * Builds the closing totals of a scan as two strings, one for the screen and one for the listing
 * file, and passes both to AppendText in one call. It only reads the counters, so the walk must
 * have finished with them first. CountGames supplies the game counts of the DATs, which HaveLine
 * turns into text.
 */
#include "scan/summary.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "refdata/dat_findings.h"

namespace vorn {

void PrintSummary(ScanOutput& output, const DatCatalog& dats) {
  const FamilyCounts& n = output.family_counts;
  char text[512];
  // The same four lines on the screen and, with "\r\n", in the listing file;
  // each family count has at least four digits.
  auto format = [&](const char* line_end) {
    // The precision in %-4.4 is a minimum: 12 prints as 0012, 123456 in full, moving later columns
    // right.
    std::snprintf(
        text, sizeof text,
        "%sExamined %" PRId64 " files along with %" PRId64 " files in %" PRId64
        " archives%s"
        "SNES: %-4.4" PRId64 "   SGEN: %-4.4" PRId64 "   GB  : %-4.4" PRId64 "   N64 : %-4.4" PRId64
        "%s"
        "NES : %-4.4" PRId64 "   PCE : %-4.4" PRId64 "   SMS : %-4.4" PRId64 "   GG  : %-4.4" PRId64
        "%s"
        "LYNX: %-4.4" PRId64 "   COLC: %-4.4" PRId64 "   2600: %-4.4" PRId64 "   5200: %-4.4" PRId64
        "%s",
        line_end, output.files_examined, output.archive_files_examined, output.archives_examined,
        line_end, n[kSuperNintendo], n[kGenesis], n[kGameBoy], n[kNintendo64], line_end, n[kNes],
        n[kPcEngine], n[kMasterSystem], n[kGameGear], line_end, n[kLynx], n[kColeco], n[kAtari2600],
        n[kAtari5200], line_end);
    return std::string(text);
  };
  std::string screen = format("\n");
  std::string listing = format("\r\n");
  for (const DatGameCount& count : CountGames(dats, output.dat_findings)) {
    const std::string line = HaveLine(count);
    screen += line;
    // The line's final "\n" is cut so that "\r\n" can replace it.
    listing.append(line, 0, line.size() - 1).append("\r\n");
  }
  AppendText(output, screen, listing);
}

}  // namespace vorn

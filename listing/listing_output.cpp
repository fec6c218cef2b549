#include "listing/listing_output.h"

#include <string>

#include "refdata/text_clean.h"

namespace vorn {

void AddEntryLine(FileExamination& file, std::string_view line) {
  // Names, titles and maker names come from outside: a control byte in one
  // must neither break the line nor reach the terminal.
  const std::string shown = Printable(line);
  RenderedEntry& entry = file.entry;
  entry.screen += shown;
  entry.screen += '\n';
  if (file.settings.listing_file) {
    entry.listing += shown;
    entry.listing += "\r\n";
  }
}

uint64_t EntryPosition(const FileExamination& file) { return file.entry.listing.size(); }

void AddComparisonRecord(FileExamination& file, uint64_t entry_start, uint32_t checksum) {
  if (!file.settings.comparison_file) return;
  RenderedEntry& entry = file.entry;
  entry.has_record = true;
  entry.record_start = entry_start;
  entry.record_end = EntryPosition(file);
  entry.record_checksum = checksum;
}

}  // namespace vorn

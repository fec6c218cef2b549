/*
 * Collects a file's listing lines in memory, then writes them to the run's outputs in one step.
 * Lines and an optional comparison record gather in the context's entry, with positions relative
 * to that entry. AppendEntry turns these into file positions, adds the counts to the totals and
 * empties the entry, so it must be called once per file, after its last line and record.
 */
#include "listing/listing_output.h"

#include <cstdio>
#include <string>

#include "refdata/comparison_record.h"
#include "refdata/text_clean.h"

namespace vorn {

void WriteOutput(OutputFile& file, std::string_view bytes) {
  if (!file.open()) return;
  // Advances by the bytes fwrite accepted, so a short write does not count as complete.
  file.position += std::fwrite(bytes.data(), 1, bytes.size(), file.stream.get());
}

void AddEntryLine(ScanContext& context, std::string_view line) {
  // Names, titles and maker names come from outside: a control byte in one
  // must neither break the line nor reach the terminal.
  const std::string shown = Printable(line);
  RenderedEntry& entry = context.entry;
  entry.screen += shown;
  entry.screen += '\n';
  // A worker's context has no open listing file, so the flag asks for the copy.
  if (context.listing_file.open() || context.for_listing_file) {
    entry.listing += shown;
    entry.listing += "\r\n";
  }
}

uint64_t EntryPosition(const ScanContext& context) { return context.entry.listing.size(); }

void AddComparisonRecord(ScanContext& context, uint64_t entry_start, uint32_t checksum) {
  if (!context.comparison_file.open() && !context.for_comparison_file) return;
  RenderedEntry& entry = context.entry;
  entry.has_record = true;
  entry.record_start = entry_start;
  // The end is the position now, so the entry's lines must already be added.
  entry.record_end = EntryPosition(context);
  entry.record_checksum = checksum;
}

void AppendEntry(ScanContext& context) {
  RenderedEntry& entry = context.entry;
  // Taken before the listing is written, which advances the position. With 6 bytes already in the
  // file, a 15-byte entry gets the record 6 to 21.
  const uint64_t entry_start = context.listing_file.position;
  std::fwrite(entry.messages.data(), 1, entry.messages.size(), stdout);
  std::fwrite(entry.screen.data(), 1, entry.screen.size(), stdout);
  WriteOutput(context.listing_file, entry.listing);
  if (entry.has_record) {
    // The record holds 32-bit positions, as the file format fixes them.
    ComparisonRecord record{static_cast<uint32_t>(entry_start + entry.record_start),
                            static_cast<uint32_t>(entry_start + entry.record_end),
                            entry.record_checksum};
    unsigned char bytes[kComparisonRecordSize];
    EncodeComparisonRecord(record, bytes);
    WriteOutput(context.comparison_file,
                std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
  }
  for (size_t family = 0; family < entry.family_counts.size(); ++family) {
    context.family_counts[family] += entry.family_counts[family];
  }
  context.files_examined += entry.files_examined;
  context.archive_files_examined += entry.archive_files_examined;
  // Emptied, its buffers kept for the next file.
  entry.messages.clear();
  entry.screen.clear();
  entry.listing.clear();
  entry.has_record = false;
  entry.family_counts = FamilyCounts{};
  entry.files_examined = 0;
  entry.archive_files_examined = 0;
}

}  // namespace vorn

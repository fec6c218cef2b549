/*
 * Passes finished entries to the screen and the run's files, adds their counts to the totals and
 * empties them for the next file. WriteOutput keeps each file's position, from which AppendEntry
 * turns an entry's relative record positions into positions in the listing file. Entries must
 * therefore be appended in the order they are to have in that file.
 */
#include "listing/scan_output.h"

#include <cstdio>

#include "refdata/comparison_record.h"

namespace vorn {

void WriteOutput(OutputFile& file, std::string_view bytes) {
  // An absent file is skipped, so callers need not check. The position grows by what fwrite
  // accepted, which can be less than asked.
  if (!file.open()) return;
  file.position += std::fwrite(bytes.data(), 1, bytes.size(), file.stream.get());
}

namespace {

// Called after the totals are updated, so the figures include the entry just appended.
void DrawProgress(ScanOutput& output) {
  ScanProgress& progress = output.progress;
  if (!progress.line.Due()) return;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - progress.started;
  progress.line.Draw(ScanProgressText(output.files_examined, output.archives_examined,
                                      output.archive_files_examined, progress.bytes_examined,
                                      elapsed.count(), progress.folder.Get()));
}

}  // namespace

void AppendEntry(ScanOutput& output, RenderedEntry& entry) {
  // Taken before the listing is written, which moves the position. At position 6, a record from 0
  // to 15 becomes 6 to 21.
  const uint64_t entry_start = output.listing_file.position;
  if (!entry.messages.empty()) output.progress.line.Clear();
  // When stdout carries the JSON, messages go to stderr and the screen lines are not printed, so
  // that the two do not mix.
  if (output.json_on_standard_output) {
    std::fwrite(entry.messages.data(), 1, entry.messages.size(), stderr);
    std::fwrite(entry.json.data(), 1, entry.json.size(), stdout);
  } else {
    std::fwrite(entry.messages.data(), 1, entry.messages.size(), stdout);
    std::fwrite(entry.screen.data(), 1, entry.screen.size(), stdout);
    WriteOutput(output.json_file, entry.json);
  }
  WriteOutput(output.listing_file, entry.listing);
  if (entry.has_record) {
    // The record holds 32-bit positions, as the file format fixes them.
    ComparisonRecord record{static_cast<uint32_t>(entry_start + entry.record_start),
                            static_cast<uint32_t>(entry_start + entry.record_end),
                            entry.record_checksum};
    unsigned char bytes[kComparisonRecordSize];
    EncodeComparisonRecord(record, bytes);
    WriteOutput(output.comparison_file,
                std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
  }
  for (size_t family = 0; family < entry.family_counts.size(); ++family) {
    output.family_counts[family] += entry.family_counts[family];
  }
  output.files_examined += entry.files_examined;
  output.archive_files_examined += entry.archive_files_examined;
  output.archives_examined += entry.archives_examined;
  // Needs entry.dat_roms, so it must come before the clearing below.
  RecordFound(output.dat_findings, entry.dat_roms);
  output.progress.bytes_examined += entry.bytes_examined;
  DrawProgress(output);
  // Emptied, its buffers kept for the next file.
  entry.messages.clear();
  entry.screen.clear();
  entry.listing.clear();
  entry.json.clear();
  entry.bytes_examined = 0;
  entry.has_record = false;
  entry.family_counts = FamilyCounts{};
  entry.digests.reset();
  entry.dat_roms.clear();
  entry.files_examined = 0;
  entry.archive_files_examined = 0;
  entry.archives_examined = 0;
}

void AppendText(ScanOutput& output, std::string_view screen, std::string_view listing) {
  output.progress.line.Clear();
  std::fwrite(screen.data(), 1, screen.size(), stdout);
  WriteOutput(output.listing_file, listing);
}

}  // namespace vorn

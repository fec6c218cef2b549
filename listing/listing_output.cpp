#include "listing/listing_output.h"

#include <cstdio>
#include <string>

#include "refdata/comparison_record.h"
#include "refdata/text_clean.h"

namespace vorn {

void WriteOutput(OutputFile& file, std::string_view bytes) {
  if (!file.open()) return;
  size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file.stream.get());
  file.position += written;
  if (written != bytes.size()) file.failed = true;
}

void PrintListingLine(ScanContext& context, std::string_view line) {
  // Names, titles and maker names come from outside: a control byte in one
  // must neither break the line nor reach the terminal.
  const std::string shown = Printable(line);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fputc('\n', stdout);
  if (context.listing_file.open()) {
    WriteOutput(context.listing_file, shown);
    WriteOutput(context.listing_file, "\r\n");
  }
}

uint64_t ListingPosition(const ScanContext& context) { return context.listing_file.position; }

void WriteComparisonEntry(ScanContext& context, uint64_t entry_start, uint32_t checksum) {
  if (!context.comparison_file.open()) return;
  // The record holds 32-bit positions, as the file format fixes them.
  ComparisonRecord record{static_cast<uint32_t>(entry_start),
                          static_cast<uint32_t>(ListingPosition(context)), checksum};
  unsigned char bytes[kComparisonRecordSize];
  EncodeComparisonRecord(record, bytes);
  WriteOutput(context.comparison_file,
              std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

}  // namespace vorn

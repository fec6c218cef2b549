#include "listing/scan_files.h"

#include <cstdio>

#include "platform/file_streams.h"
#include "platform/platform.h"
#include "refdata/comparison_record.h"
#include "refdata/text_clean.h"

namespace vorn {

namespace {

// The listing is written in many small lines; a large buffer keeps the writes
// few. Only one listing file is open at a time (a later -out= is ignored).
constexpr size_t kListingBufferSize = 1 << 18;
char listing_buffer[kListingBufferSize];

}  // namespace

Status OpenListingFile(ScanOutput& output, const std::string& name) {
  // Closed on exec, so that an extractor the scan starts inherits none of the
  // run's files.
  std::FILE* stream = CreateForWriting(name);
  if (stream == nullptr)
    return Status::Failure("Could not open " + MessageText(name) + " for output\n");
  std::setvbuf(stream, listing_buffer, _IOFBF, kListingBufferSize);
  output.listing_file = OutputFile{OwnedFile(stream), name};
  return Status();
}

Status OpenDatabaseFile(ScanSettings& settings, const std::string& name) {
  settings.database_file = OwnedFile(OpenRegularFile(name));
  if (!settings.database_file) {
    return Status::Failure("Could not open database file " + MessageText(name) + "\n");
  }
  settings.database_size = static_cast<int64_t>(StreamLength(settings.database_file.get()));
  return Status();
}

Status OpenComparisonFile(ScanOutput& output, const std::string& name) {
  std::FILE* stream = CreateForWriting(name);  // closed on exec
  if (stream == nullptr) {
    return Status::Failure("Could not open file " + MessageText(name) +
                           " (comparison file) for writing\n");
  }
  output.comparison_file = OutputFile{OwnedFile(stream), name};
  return Status();
}

void WriteComparisonHead(ScanOutput& output, const std::string& listing_name) {
  WriteOutput(output.comparison_file, ComparisonHead(listing_name));
}

Status CloseScanFiles(ScanOutput& output, ScanSettings& settings) {
  std::string message;
  // False when a write or the final flush failed.
  if (!output.listing_file.stream.CloseWritten()) {
    message += "Could not write file " + MessageText(output.listing_file.name) + "\n";
  }
  settings.database_file.Reset();
  if (!output.comparison_file.stream.CloseWritten()) {
    message += "Could not write file " + MessageText(output.comparison_file.name) + "\n";
  }
  return message.empty() ? Status() : Status::Failure(message);
}

}  // namespace vorn

#include "listing/scan_files.h"

#include <cstdio>

#include "listing/listing_output.h"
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

bool OpenListingFile(ScanContext& context, const std::string& name) {
  // Closed on exec, so that an extractor the scan starts inherits none of the
  // run's files.
  std::FILE* stream = CreateForWriting(name);
  if (stream == nullptr) return false;
  std::setvbuf(stream, listing_buffer, _IOFBF, kListingBufferSize);
  context.listing_file = OutputFile{OwnedFile(stream), name};
  return true;
}

bool OpenDatabaseFile(ScanContext& context, const std::string& name) {
  context.database_file = OpenRegularFile(name);
  return context.database_file != nullptr;
}

bool OpenComparisonFile(ScanContext& context, const std::string& name) {
  std::FILE* stream = CreateForWriting(name);  // closed on exec
  if (stream == nullptr) return false;
  context.comparison_file = OutputFile{OwnedFile(stream), name};
  return true;
}

void WriteComparisonHead(ScanContext& context, const std::string& listing_name) {
  WriteOutput(context.comparison_file, ComparisonHead(listing_name));
}

bool CloseScanFiles(ScanContext& context, std::string& message) {
  bool complete = true;
  // False when a write or the final flush failed.
  if (!context.listing_file.stream.CloseWritten()) {
    message += "Could not write file " + MessageText(context.listing_file.name) + "\n";
    complete = false;
  }
  if (context.database_file != nullptr) {
    std::fclose(context.database_file);
    context.database_file = nullptr;
  }
  if (!context.comparison_file.stream.CloseWritten()) {
    message += "Could not write file " + MessageText(context.comparison_file.name) + "\n";
    complete = false;
  }
  return complete;
}

}  // namespace vorn

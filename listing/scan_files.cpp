#include "listing/scan_files.h"

#include <cstdio>
#include <utility>
#include <vector>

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
  ReplacedOutput file;
  if (!file.Open(name)) {
    return Status::Failure("Could not open " + MessageText(name) + " for output\n");
  }
  std::setvbuf(file.get(), listing_buffer, _IOFBF, kListingBufferSize);
  output.listing_file = OutputFile{std::move(file), name};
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
  ReplacedOutput file;  // closed on exec
  if (!file.Open(name)) {
    return Status::Failure("Could not open file " + MessageText(name) +
                           " (comparison file) for writing\n");
  }
  if (output.comparison_file.open()) {
    output.replaced_comparison_files.push_back(std::move(output.comparison_file.stream));
  }
  output.comparison_file = OutputFile{std::move(file), name};
  return Status();
}

Status OpenJsonFile(ScanOutput& output, const std::string& name) {
  ReplacedOutput file;  // closed on exec
  if (!file.Open(name)) {
    return Status::Failure("Could not open " + MessageText(name) + " for output\n");
  }
  output.json_file = OutputFile{std::move(file), name};
  return Status();
}

void WriteComparisonHead(ScanOutput& output, const std::string& listing_name) {
  WriteOutput(output.comparison_file, ComparisonHead(listing_name));
}

Status CloseScanFiles(ScanOutput& output, ScanSettings& settings, bool keep) {
  settings.database_file.Reset();
  // The replaced comparison files first: a later -compfile= may name the
  // same file again, and its records come after the emptying.
  std::vector<ReplacedOutput*> outputs;
  for (ReplacedOutput& replaced : output.replaced_comparison_files) outputs.push_back(&replaced);
  outputs.push_back(&output.listing_file.stream);
  outputs.push_back(&output.comparison_file.stream);
  outputs.push_back(&output.json_file.stream);
  std::string message;
  if (keep) {
    // Every target whose file did not get all its bytes (a full disk) is named.
    for (const ReplacedOutput* failed : CommitOutputs(outputs)) {
      const std::string& name = failed == &output.listing_file.stream ? output.listing_file.name
                                : failed == &output.comparison_file.stream
                                    ? output.comparison_file.name
                                : failed == &output.json_file.stream ? output.json_file.name
                                                                     : failed->target();
      message += "Could not write file " + MessageText(name) + "\n";
    }
  }
  for (ReplacedOutput* replaced : outputs) replaced->Abandon();
  output.replaced_comparison_files.clear();
  return message.empty() ? Status() : Status::Failure(message);
}

}  // namespace vorn

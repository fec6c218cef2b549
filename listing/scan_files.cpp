#include "listing/scan_files.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "refdata/comparison_record.h"
#include "refdata/dat_findings.h"
#include "refdata/dat_fixdat.h"
#include "refdata/dat_load.h"
#include "refdata/text_clean.h"

namespace vorn {

namespace {

// The listing is written in many small lines; a large buffer keeps the writes
// few. Only one listing file is open at a time (a later -out= is ignored).
constexpr size_t kListingBufferSize = 1 << 18;
char listing_buffer[kListingBufferSize];

// A text output of the run beside its target, into `file`. Closed on exec,
// so that an extractor the scan starts inherits none of the run's files.
Status OpenTextOutput(OutputFile& file, const std::string& name) {
  ReplacedOutput stream;
  if (!stream.Open(name)) {
    return Status::Failure("Could not open " + MessageText(name) + " for output\n");
  }
  file = OutputFile{std::move(stream), name};
  return Status();
}

}  // namespace

Status OpenListingFile(ScanOutput& output, const std::string& name) {
  Status opened = OpenTextOutput(output.listing_file, name);
  if (opened)
    std::setvbuf(output.listing_file.stream.get(), listing_buffer, _IOFBF, kListingBufferSize);
  return opened;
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

Status OpenMissingFile(ScanOutput& output, const std::string& name) {
  return OpenTextOutput(output.missing_file, name);
}

Status OpenFixdatFile(ScanOutput& output, const std::string& name) {
  return OpenTextOutput(output.fixdat_file, name);
}

void WriteDatReports(ScanOutput& output, const ScanSettings& settings) {
  const DatCatalog& catalog = settings.dat_catalog;
  if (output.missing_file.open()) {
    WriteOutput(output.missing_file, MissingGamesText(catalog, output.dat_findings));
  }
  if (output.fixdat_file.open()) {
    WriteOutput(output.fixdat_file, FixdatText(catalog, output.dat_findings));
  }
  output.dat_reports_written = true;
}

Status OpenJsonFile(ScanOutput& output, const std::string& name) {
  return OpenTextOutput(output.json_file, name);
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
  // The missing list and the fixdat of a walk that did not end are never
  // written.
  if (!output.dat_reports_written) {
    output.missing_file.stream.Abandon();
    output.fixdat_file.stream.Abandon();
  }
  outputs.push_back(&output.missing_file.stream);
  outputs.push_back(&output.fixdat_file.stream);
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

// vornscan's option list: a VORNSCAN value and an argument vector, read by
// the driver's own AssembleOptionList and ParseOptionList, its outputs checked
// and its files opened (CheckOutputFiles, OpenOptionFiles), FinishOptionList,
// then the files closed by CloseScanFiles. The run happens inside a private
// working folder; a value of -out=, -compfile=, -json= or -db= has its "/"
// turned into "_" so that no file is created or read outside it.
//
// Input: the VORNSCAN value, a zero byte, then the arguments separated by
// zero bytes.
//
// Properties: the option list is the value's space-separated items followed
// by the arguments; a run that goes on has an include pattern and a scan
// directory ending in "/"; a comparison file is open only with a listing file,
// holds exactly its head and implies the two-line form with checksums; a
// database implies checksums; a JSON file is open only for a run that renders
// JSON objects; closing the files of a run reports no failure.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "listing/scan_files.h"
#include "listing/scan_output.h"
#include "listing/scan_settings.h"
#include "refdata/comparison_record.h"
#include "scan/options.h"
#include "scan/scan_options.h"

namespace {

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Keeps the files an item names inside the working folder.
void KeepInside(std::string& item) {
  for (const char* option : {"-out=", "-compfile=", "-json=", "-db="}) {
    if (!StartsWithIgnoringCase(item, option)) continue;
    for (size_t i = std::string(option).size(); i < item.size(); ++i) {
      if (item[i] == '/') item[i] = '_';
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorn::fuzz::EnterQuietPrivateDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces =
      vorn::fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size), '\0');
  const std::string value = pieces.front();
  std::vector<std::string> arguments(pieces.begin() + 1, pieces.end());
  const std::vector<std::string> environment = {"PATH=/usr/bin", "VORNSCAN=" + value,
                                                "vornscan=-l"};

  std::vector<std::string> list = vorn::AssembleOptionList(environment, arguments);
  std::vector<std::string> expected;
  for (const std::string& item : vorn::fuzz::Split(value, ' ')) {
    if (!item.empty()) expected.push_back(item);
  }
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  VORN_FUZZ_CHECK(list == expected);

  for (std::string& item : list) KeepInside(item);
  vorn::ParsedOptions parsed = vorn::ParseOptionList(list, "/tmp");
  const vorn::ScanOptions& options = parsed.options;
  vorn::ScanSettings settings;
  vorn::ScanOutput output;
  vorn::Status status = vorn::CheckOutputFiles(parsed);
  if (status) status = vorn::OpenOptionFiles(parsed, settings, output);
  if (status && !parsed.end) {
    // The head goes to the comparison file only when the list is complete.
    if (output.comparison_file.open()) VORN_FUZZ_CHECK(output.comparison_file.position == 0);
    status = vorn::FinishOptionList(parsed, settings, output);
    if (status) {
      VORN_FUZZ_CHECK(!options.include_patterns.empty());
      VORN_FUZZ_CHECK(!options.scan_directory.empty() && options.scan_directory.back() == '/');
      if (output.comparison_file.open()) {
        VORN_FUZZ_CHECK(output.listing_file.open());
        VORN_FUZZ_CHECK(settings.two_line && settings.want_checksum);
        VORN_FUZZ_CHECK(settings.listing_file && settings.comparison_file);
        VORN_FUZZ_CHECK(output.comparison_file.position ==
                        vorn::ComparisonHead(options.listing_name).size());
      }
    } else {
      // The one failure after the list: a comparison file without a listing.
      VORN_FUZZ_CHECK(!output.listing_file.open() && !output.comparison_file.open());
    }
  }
  if (settings.database_file) VORN_FUZZ_CHECK(settings.want_checksum);
  if (status && !parsed.end && output.json_file.open()) VORN_FUZZ_CHECK(settings.json);
  // Every failure, a refused option's too, carries its one message line.
  if (parsed.end && !parsed.end->refusal) status = parsed.end->refusal;
  if (!status) VORN_FUZZ_CHECK(!status.message().empty() && status.message().back() == '\n');
  std::string head = vorn::ComparisonHead(options.listing_name);
  VORN_FUZZ_CHECK(!head.empty() && head.back() == '\0' && head.find('/') == std::string::npos);

  VORN_FUZZ_CHECK(vorn::CloseScanFiles(output, settings).ok());
  VORN_FUZZ_CHECK(!output.listing_file.open() && !output.comparison_file.open() &&
                  !output.json_file.open() && !settings.database_file);
  vorn::fuzz::EmptyPrivateDirectory();
  return 0;
}

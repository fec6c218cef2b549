#include "refdata/overwrite_check.h"

#include <cstdio>

#include "platform/owned_file.h"
#include "platform/platform.h"
#include "refdata/comparison_record.h"
#include "refdata/database_record.h"
#include "refdata/named_message.h"

namespace vorn {
namespace {

// Text, and not vornscan's JSON Lines: a listing given the JSON file's name
// by mistake must not take its place.
bool HoldsText(std::string_view first_bytes) {
  return first_bytes.find('\0') == std::string_view::npos &&
         first_bytes.substr(0, 8) != R"({"path":)";
}

// A comparison head, then records in the order vornscan writes them.
bool HoldsComparisonRecords(std::string_view first_bytes) {
  if (!BeginsWithComparisonHead(first_bytes)) return false;
  std::string_view records = first_bytes.substr(first_bytes.find('\0') + 1);
  uint64_t previous_end = 0;
  for (; records.size() >= static_cast<size_t>(kComparisonRecordSize);
       records.remove_prefix(kComparisonRecordSize)) {
    const ComparisonRecord record =
        DecodeComparisonRecord(reinterpret_cast<const unsigned char*>(records.data()));
    if (record.entry_end < record.entry_start || record.entry_start < previous_end) return false;
    previous_end = record.entry_end;
  }
  return true;
}

// Objects, one a line, as vornscan writes them.
bool HoldsJsonLines(std::string_view first_bytes) {
  bool line_start = true;
  for (const char c : first_bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (line_start && c != '{') return false;
    if ((byte < 0x20 && c != '\n') || byte == 0x7F) return false;
    line_start = c == '\n';
  }
  return true;
}

const char* NameOf(OutputKind kind) {
  switch (kind) {
    case OutputKind::kListing: return "listing";
    case OutputKind::kDatabase: return "database";
    case OutputKind::kComparison: return "comparison";
    case OutputKind::kDifference: return "difference";
    case OutputKind::kDuplicates: return "duplicates";
    case OutputKind::kJsonLines: return "JSON Lines";
    case OutputKind::kMissingList: return "missing list";
    case OutputKind::kFixdat: return "fixdat";
  }
  return "";
}

// The first kOverwriteWindow bytes of the regular file `path` and its size;
// false when it is no regular file or cannot be read.
bool ReadFirstBytes(const std::string& path, std::string& first_bytes, uint64_t& size) {
  OwnedFile file(path.empty() ? nullptr : OpenRegularFile(path));
  if (!file) return false;
  first_bytes.assign(kOverwriteWindow, '\0');
  first_bytes.resize(std::fread(first_bytes.data(), 1, first_bytes.size(), file.get()));
  if (std::ferror(file.get())) return false;
  size = StreamLength(file.get());
  return true;
}

}  // namespace

bool HoldsDatabaseRecords(std::string_view first_bytes, uint64_t size) {
  if (size % kDatabaseRecordSize != 0) return false;
  // A title never holds a line end: the listing shows control bytes as "?".
  for (size_t at = 0; at < first_bytes.size(); ++at) {
    const char c = first_bytes[at];
    if ((c == '\n' || c == '\r') &&
        at % kDatabaseRecordSize >= kDatabaseRecordSize - kDatabaseTitleSize) {
      return false;
    }
  }
  return true;
}

bool MayOverwrite(OutputKind kind, std::string_view first_bytes, uint64_t size) {
  if (size == 0) return true;
  first_bytes = first_bytes.substr(0, kOverwriteWindow);
  switch (kind) {
    case OutputKind::kListing:
    case OutputKind::kDifference:
    case OutputKind::kDuplicates:
    case OutputKind::kMissingList:
    case OutputKind::kFixdat: return HoldsText(first_bytes);
    case OutputKind::kDatabase: return HoldsDatabaseRecords(first_bytes, size);
    case OutputKind::kComparison: return HoldsComparisonRecords(first_bytes);
    case OutputKind::kJsonLines: return HoldsJsonLines(first_bytes);
  }
  return true;
}

bool MayHoldDatabaseRecords(const std::string& path) {
  std::string first_bytes;
  uint64_t size = 0;
  return !ReadFirstBytes(path, first_bytes, size) || size % kDatabaseRecordSize == 0;
}

Status CheckOverwrite(const std::string& path, OutputKind kind) {
  std::string first_bytes;
  uint64_t size = 0;
  if (!ReadFirstBytes(path, first_bytes, size) || MayOverwrite(kind, first_bytes, size)) {
    return Status();
  }
  return NamedFailure(std::string("Will not overwrite %s: it is not a ") + NameOf(kind) + " file\n",
                      path);
}

}  // namespace vorn

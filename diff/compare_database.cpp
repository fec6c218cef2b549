#include "diff/compare_database.h"

#include <cstdio>
#include <string>

#include "diff/scratch_file.h"
#include "refdata/comparison_record.h"
#include "refdata/console_type.h"
#include "refdata/database_record.h"

namespace vorn {
namespace {

const char kScratch[] = "VORNSCAN.TMP";

// "<type name>%-30.30s|0x%-8.8lX|" and the line end; the title ends early at a
// zero byte.
void PrintRecord(const DatabaseRecord& record, std::FILE* output) {
  std::string title(record.title.data(), record.title.size());
  title = title.substr(0, title.find('\0'));
  // A line end or a terminal control sequence in a title must neither break
  // the report's line nor reach the terminal.
  for (char& c : title) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  std::string_view name = FindConsoleType(static_cast<int8_t>(record.console_type)).diff_name;
  std::FILE* stream = output ? output : stdout;
  std::fprintf(stream, "%.*s%-30.30s|0x%-8.8lX|%s", static_cast<int>(name.size()), name.data(),
               title.c_str(), static_cast<unsigned long>(record.checksum), output ? "\r\n" : "\n");
}

}  // namespace

bool CompareWithDatabase(std::FILE* comparison_file, std::FILE* database, std::FILE* output) {
  std::FILE* scratch = std::fopen(kScratch, "wb");
  if (scratch == nullptr) {
    std::printf("Could not open temp file %s for writing\n", kScratch);
    return false;
  }
  ReadComparisonHead(comparison_file);
  bool written = SortIntoScratchFile(comparison_file, scratch);
  if (!CloseWrittenFile(scratch) || !written) {
    std::printf("Could not write file %s\n", kScratch);
    return false;
  }
  scratch = std::fopen(kScratch, "rb");
  if (scratch == nullptr) {
    std::printf("Could not reopen temp file %s for reading\n", kScratch);
    return false;
  }

  DatabaseRecord d;
  ScratchRecord t;
  bool have_d = ReadDatabaseRecord(database, d);
  bool have_t = have_d && ReadScratchRecord(scratch, t);
  if (have_d && have_t) {
    while (true) {
      if (t.checksum == d.checksum) {
        while (have_t && t.checksum == d.checksum) have_t = ReadScratchRecord(scratch, t);
        have_d = ReadDatabaseRecord(database, d);
        if (!have_d || !have_t) break;
      } else if (t.checksum < d.checksum) {
        if (!(have_t = ReadScratchRecord(scratch, t))) break;
      } else {
        PrintRecord(d, output);
        if (!(have_d = ReadDatabaseRecord(database, d))) break;
      }
    }
  }
  // A database record still current, and every one after it, is missing.
  if (have_d) {
    do PrintRecord(d, output);
    while (ReadDatabaseRecord(database, d));
  }
  std::fclose(scratch);
  std::remove(kScratch);
  return true;
}

}  // namespace vorn

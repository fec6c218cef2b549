#include "diff/compare_database.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "diff/scratch_file.h"
#include "refdata/comparison_record.h"
#include "refdata/console_type.h"
#include "refdata/database_record.h"
#include "refdata/named_message.h"
#include "refdata/text_clean.h"

namespace vorn {
namespace {

// "<type name>%-30.30s|0x%-8.8lX|" and the line end; the title ends early at a
// zero byte, and a line end or a terminal control sequence in it must neither
// break the report's line nor reach the terminal.
void PrintRecord(const DatabaseRecord& record, std::FILE* report, std::string_view line_end) {
  const std::string title =
      Printable(UpToNul(std::string_view(record.title.data(), record.title.size())));
  std::string_view name = FindConsoleType(static_cast<int8_t>(record.console_type)).diff_name;
  std::fprintf(report, "%.*s%-30.30s|0x%-8.8lX|%.*s", static_cast<int>(name.size()), name.data(),
               title.c_str(), static_cast<unsigned long>(record.checksum),
               static_cast<int>(line_end.size()), line_end.data());
}

// The next database record, counted in `progress` when it is set.
bool ReadCounted(std::FILE* database, DatabaseRecord& record, ReadProgress* progress) {
  const bool read = ReadDatabaseRecord(database, record);
  if (read && progress != nullptr) progress->Add(1, kDatabaseRecordSize);
  return read;
}

}  // namespace

Status CompareWithDatabase(std::FILE* comparison_file, std::string_view comparison_name,
                           std::FILE* database, std::string_view database_name, std::FILE* report,
                           std::string_view line_end, ReadProgress* progress) {
  ScratchFile scratch(kDatabaseScratchName);
  if (Status created = scratch.Create(); !created) return created;
  Result<std::vector<ComparisonRecord>> records = ReadRecords(comparison_file, comparison_name);
  if (!records) return records.status();
  if (Status filled = scratch.Fill(std::move(*records)); !filled) return filled;
  if (Status started = scratch.StartReading("Could not reopen temp file %s for reading\n");
      !started) {
    return started;
  }

  DatabaseRecord d;
  ScratchRecord t;
  bool have_d = ReadCounted(database, d, progress);
  bool have_t = have_d && scratch.Next(t);
  if (have_d && have_t) {
    while (true) {
      if (t.checksum == d.checksum) {
        while (have_t && t.checksum == d.checksum) have_t = scratch.Next(t);
        have_d = ReadCounted(database, d, progress);
        if (!have_d || !have_t) break;
      } else if (t.checksum < d.checksum) {
        if (!(have_t = scratch.Next(t))) break;
      } else {
        PrintRecord(d, report, line_end);
        if (!(have_d = ReadCounted(database, d, progress))) break;
      }
    }
  }
  // A database record still current, and every one after it, is missing.
  if (have_d) {
    do PrintRecord(d, report, line_end);
    while (ReadCounted(database, d, progress));
  }
  // A read that failed looked like the end of the database: the records
  // after it would be missing from the report.
  if (std::ferror(database)) return NamedFailure("Could not read file %s\n", database_name);
  return Status();
}

}  // namespace vorn

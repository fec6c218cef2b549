#include "keep/show_database.h"

#include <optional>

#include "keep/block_io.h"
#include "refdata/database_record.h"

namespace vorn {

void FormatShownLine(const unsigned char* bytes, char* line) {
  DatabaseRecord record = DecodeDatabaseRecord(bytes);
  size_t at = 0;
  for (char c : record.title) {
    if (c == '\0') break;
    auto byte = static_cast<unsigned char>(c);
    line[at++] = byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  while (at < kDatabaseTitleSize) line[at++] = ' ';
  line[at++] = '|';
  // 1 to 9 show as digits, 10 to 12 as ":", ";", "<", 99 as the byte 147.
  line[at++] = static_cast<char>(static_cast<unsigned char>(record.console_type + 48));
  line[at++] = '|';
  line[at++] = '0';
  line[at++] = 'x';
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) line[at++] = kHex[(record.checksum >> shift) & 0xF];
  line[at++] = '|';
  line[at] = '\n';
}

KeepResult ShowDatabase(std::FILE* database, std::FILE* text, int type_filter,
                        std::FILE* extraction) {
  BlockReader in(database);
  BlockWriter shown(text != nullptr ? text : stdout);
  std::optional<BlockWriter> extracted;
  if (extraction != nullptr) extracted.emplace(extraction);
  unsigned char record[kDatabaseRecordSize];
  char line[kShownLineSize];
  while (in.Read(record, kDatabaseRecordSize)) {
    // The filter compares the type byte taken as unsigned.
    if (type_filter != 0 && type_filter != record[4]) continue;
    FormatShownLine(record, line);
    shown.Write(line, kShownLineSize);
    if (extracted) extracted->Write(record, kDatabaseRecordSize);
  }
  shown.Flush();
  if (extracted) extracted->Flush();
  if (in.Failed()) return KeepResult{false, "", 1};
  return KeepResult{};
}

}  // namespace vorn

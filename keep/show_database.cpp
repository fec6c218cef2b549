#include "keep/show_database.h"

#include <cstring>
#include <optional>

#include "keep/block_io.h"
#include "refdata/database_record.h"

namespace vorn {

void FormatShownLine(const DatabaseRecord& record, char* line) {
  // As text the title ends early at a zero byte.
  const char* title = record.title.data();
  size_t length = 0;
  while (length < kDatabaseTitleSize && title[length] != '\0') ++length;
  for (size_t i = 0; i < length; ++i) {
    auto byte = static_cast<unsigned char>(title[i]);
    line[i] = byte < 0x20 || byte == 0x7F ? '?' : title[i];
  }
  std::memset(line + length, ' ', kDatabaseTitleSize - length);
  char* at = line + kDatabaseTitleSize;
  *at++ = '|';
  // 1 to 9 show as digits, 10 to 12 as ":", ";", "<", 99 as the byte 147.
  *at++ = static_cast<char>(static_cast<unsigned char>(record.console_type + 48));
  *at++ = '|';
  *at++ = '0';
  *at++ = 'x';
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) *at++ = kHex[(record.checksum >> shift) & 0xF];
  *at++ = '|';
  *at = '\n';
}

KeepResult ShowDatabase(std::FILE* database, std::FILE* text, int type_filter,
                        std::FILE* extraction) {
  BlockReader in(database, size_t{256} << 10);
  BlockWriter shown(text != nullptr ? text : stdout);
  std::optional<BlockWriter> extracted;
  if (extraction != nullptr) extracted.emplace(extraction);
  unsigned char bytes[kDatabaseRecordSize];
  while (in.Read(bytes, kDatabaseRecordSize)) {
    DatabaseRecord record = DecodeDatabaseRecord(bytes);
    // The filter compares the type byte taken as unsigned.
    if (type_filter != 0 && type_filter != record.console_type) continue;
    FormatShownLine(record, reinterpret_cast<char*>(shown.Claim(kShownLineSize)));
    if (extracted) extracted->Write(bytes, kDatabaseRecordSize);
  }
  shown.Flush();
  if (extracted) extracted->Flush();
  if (in.Failed()) return KeepResult{false, "", 1};
  return KeepResult{};
}

}  // namespace vorn

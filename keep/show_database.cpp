#include "keep/show_database.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "keep/block_writer.h"
#include "refdata/database_record.h"

namespace vorn {

namespace {

// The two upper-case hexadecimal digits of every byte value.
struct HexPairs {
  constexpr HexPairs() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int value = 0; value < 256; ++value) {
      pairs[value][0] = kDigits[value >> 4];
      pairs[value][1] = kDigits[value & 0xF];
    }
  }
  char pairs[256][2] = {};
};
constexpr HexPairs kHexPairs;

// True when none of the 30 title bytes is below 0x20 or 0x7F, tested eight
// bytes at a time (the last word overlaps the one before it).
bool PlainTitle(const char* title) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  uint64_t found = 0;
  for (size_t offset : {0, 8, 16, 22}) {
    uint64_t word;
    std::memcpy(&word, title + offset, sizeof word);
    uint64_t del = word ^ (kOnes * 0x7F);             // 0x7F bytes become zero
    found |= (word - kOnes * 0x20) & ~word & kHighs;  // some byte below 0x20
    found |= (del - kOnes) & ~del & kHighs;           // some byte 0x7F
  }
  return found == 0;
}

}  // namespace

void FormatShownLine(const DatabaseRecord& record, char* line) {
  const char* title = record.title.data();
  std::memcpy(line, title, kDatabaseTitleSize);
  // Titles as the scanner lists them hold no byte below 0x20 (a zero byte
  // among them) and no 0x7F; only a title that does needs a second look.
  if (!PlainTitle(title)) {
    // As text the title ends early at a zero byte.
    size_t i = 0;
    for (; i < kDatabaseTitleSize && title[i] != '\0'; ++i) {
      auto byte = static_cast<unsigned char>(title[i]);
      if (byte < 0x20 || byte == 0x7F) line[i] = '?';
    }
    std::memset(line + i, ' ', kDatabaseTitleSize - i);
  }
  char* at = line + kDatabaseTitleSize;
  *at++ = '|';
  // 1 to 9 show as digits, 10 to 12 as ":", ";", "<", 99 as the byte 147.
  *at++ = static_cast<char>(static_cast<unsigned char>(record.console_type + 48));
  *at++ = '|';
  *at++ = '0';
  *at++ = 'x';
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char* pair = kHexPairs.pairs[(record.checksum >> shift) & 0xFF];
    *at++ = pair[0];
    *at++ = pair[1];
  }
  *at++ = '|';
  *at = '\n';
}

Status ShowDatabase(const KeepInput& database, std::FILE* text, int type_filter,
                    std::FILE* extraction) {
  BlockWriter shown(text);
  std::optional<BlockWriter> extracted;
  if (extraction != nullptr) extracted.emplace(extraction);
  DatabaseRecord record;
  while (ReadDatabaseRecord(database.file, record)) {
    if (database.progress != nullptr) database.progress->Add(1, kDatabaseRecordSize);
    // The filter compares the type byte taken as unsigned.
    if (type_filter != 0 && type_filter != record.console_type) continue;
    FormatShownLine(record, reinterpret_cast<char*>(shown.Claim(kShownLineSize)));
    // Unchanged: the 35 bytes that were read.
    if (extracted) EncodeDatabaseRecord(record, extracted->Claim(kDatabaseRecordSize));
  }
  shown.Flush();
  if (extracted) extracted->Flush();
  if (std::ferror(database.file)) return ReadFailure(database);
  return Status();
}

}  // namespace vorn

// Hand-made listings and database files for the database tool's tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "refdata/database_record.h"

namespace vorn::test {

inline std::string Padded(std::string_view text, size_t width) {
  std::string padded(text.substr(0, width));
  padded.resize(width, ' ');
  return padded;
}

// "Checksum=0x%8.8lX"
inline std::string ChecksumField(uint32_t checksum) {
  char text[32];
  std::snprintf(text, sizeof text, "Checksum=0x%8.8X", static_cast<unsigned>(checksum));
  return text;
}

// One entry of a two-line listing as the scanner writes it into its listing
// file: the first line with the type code and title, the second with the
// third field (normally the checksum text). `end` is the line end.
inline std::string Entry(std::string_view type_code, std::string_view title,
                         std::string_view third_field, std::string_view end = "\r\n") {
  std::string entry = "GAME.SMC       1048576 05-03-97  [";
  entry.append(type_code).append("/32/   ] [").append(Padded(title, 30)).append("]");
  entry.append(end).append("[").append(Padded("Maker", 20));
  entry.append("] [   /   /   /   /   ]   [").append(Padded(third_field, 30)).append("]");
  entry.append(end);
  return entry;
}

inline std::string Entry(std::string_view type_code, std::string_view title, uint32_t checksum) {
  return Entry(type_code, title, ChecksumField(checksum));
}

// The summary block that ends a listing file, starting with its empty line.
inline const std::string kSummary =
    "\r\nExamined 3 files along with 0 files in 0 archives\r\n"
    "SNES: 0001   SGEN: 0000   GB  : 0000   N64 : 0000\r\n"
    "NES : 0000   PCE : 0000   SMS : 0000   GG  : 0000\r\n"
    "LYNX: 0000   COLC: 0000   2600: 0000   5200: 0000\r\n";

inline std::string RecordBytes(uint32_t checksum, uint8_t console_type, std::string_view title) {
  DatabaseRecord record;
  record.checksum = checksum;
  record.console_type = console_type;
  std::string padded = Padded(title, kDatabaseTitleSize);
  std::copy(padded.begin(), padded.end(), record.title.begin());
  unsigned char bytes[kDatabaseRecordSize];
  EncodeDatabaseRecord(record, bytes);
  return std::string(reinterpret_cast<char*>(bytes), kDatabaseRecordSize);
}

struct Record {
  uint32_t checksum;
  uint8_t console_type;
  std::string title;
};

inline std::string Database(const std::vector<Record>& records) {
  std::string bytes;
  for (const Record& r : records) bytes += RecordBytes(r.checksum, r.console_type, r.title);
  return bytes;
}

// An anonymous temporary file holding `bytes`, positioned at its start.
inline std::FILE* FileWith(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) throw std::runtime_error("tmpfile failed");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

// Everything in `file`, which is then closed.
inline std::string ContentsAndClose(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string bytes;
  char block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  std::fclose(file);
  return bytes;
}

}  // namespace vorn::test

// For the decoder tests: a scan context with a listing file and a comparison
// data file in a private folder, a way to run one decoder on one image with the
// screen captured, and the database file a lookup can hit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "refdata/comparison_record.h"
#include "refdata/crc32.h"
#include "refdata/database_record.h"
#include "scan/scan_context.h"
#include "tests/support/test_support.h"

namespace vorn::test {

// The listing prefix the decoders are given: 33 columns, as the driver makes
// them for a plain file.
inline const std::string kTestPrefix = "GAME.BIN      " "  524288" " 05-03-97  ";

// CRC-32/CKSUM of `data` (no length appended).
inline uint32_t Cksum(const std::string& data) {
  return ~Crc32Bytewise(0, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

class DecoderScan {
 public:
  DecoderScan(bool two_line, bool want_checksum) {
    context.two_line = two_line;
    context.want_checksum = want_checksum;
    context.listing_file.stream = std::fopen((dir / "LIST.TXT").c_str(), "wb+");
    context.listing_file.name = dir / "LIST.TXT";
    context.comparison_file.stream = std::fopen((dir / "LIST.CMP").c_str(), "wb+");
    context.comparison_file.name = dir / "LIST.CMP";
  }
  ~DecoderScan() {
    for (std::FILE* stream :
         {context.listing_file.stream, context.comparison_file.stream, context.database_file}) {
      if (stream != nullptr) std::fclose(stream);
    }
  }
  DecoderScan(const DecoderScan&) = delete;
  DecoderScan& operator=(const DecoderScan&) = delete;

  // Hands the image at `path` to `decode` (called with the context and the
  // file's size) as the dispatch would, and returns what went to the screen.
  template <typename Decode>
  std::string Run(const std::string& path, int kind, int copier_header_size, Decode decode) {
    context.current_path = path;
    context.listing_prefix = kTestPrefix;
    context.detected.kind = kind;
    context.detected.copier_header_size = copier_header_size;
    uint64_t size = FileExists(path) ? ReadFile(path).size() : 0;
    testing::internal::CaptureStdout();
    decode(context, size);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }

  std::string Listing() { return Contents(context.listing_file.stream); }

  std::vector<ComparisonRecord> Records() {
    std::string bytes = Contents(context.comparison_file.stream);
    EXPECT_EQ(bytes.size() % kComparisonRecordSize, 0u) << "a record was cut short";
    std::vector<ComparisonRecord> records;
    for (size_t at = 0; at + kComparisonRecordSize <= bytes.size(); at += kComparisonRecordSize) {
      records.push_back(
          DecodeComparisonRecord(reinterpret_cast<const unsigned char*>(bytes.data() + at)));
    }
    return records;
  }

  // Opens a database file holding one record (`title` padded to 30).
  void OpenDatabase(uint32_t checksum, int console_type, const std::string& title) {
    DatabaseRecord record;
    record.checksum = checksum;
    record.console_type = static_cast<uint8_t>(console_type);
    record.title.fill(' ');
    title.copy(record.title.data(), record.title.size());
    unsigned char bytes[kDatabaseRecordSize];
    EncodeDatabaseRecord(record, bytes);
    WriteFile(dir / "GAMES.DB",
              std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    context.database_file = std::fopen((dir / "GAMES.DB").c_str(), "rb");
    context.database_size = kDatabaseRecordSize;
  }

  TempDir dir;
  ScanContext context;

 private:
  static std::string Contents(std::FILE* stream) {
    std::fflush(stream);
    std::string bytes;
    std::rewind(stream);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) bytes.append(buffer, got);
    std::fseek(stream, 0, SEEK_END);
    return bytes;
  }
};

}  // namespace vorn::test

// Runs a header decoder on one image as the scanner would, with a listing file
// and a comparison file open, and hands back what it printed and wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "listing/file_examination.h"
#include "listing/scan_output.h"
#include "listing/scan_settings.h"
#include "refdata/crc32.h"
#include "tests/support/listing_fixtures.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"

namespace vorn::test {

// A 33-character listing prefix, as the walk formats it for a plain file.
inline const std::string kPrefix = EntryPrefix("GAME.SMC");

struct DecodedEntry {
  std::string screen;      // what went to standard output
  std::string listing;     // what the listing file gained
  std::string comparison;  // what the comparison file gained
};

class DecoderRun {
 public:
  explicit DecoderRun(const TempDir& directory) {
    settings.two_line = true;
    settings.listing_file = true;
    settings.comparison_file = true;
    output.listing_file.stream = OwnedFile(std::fopen((directory / "LIST.TXT").c_str(), "wb+"));
    output.comparison_file.stream = OwnedFile(std::fopen((directory / "LIST.CMP").c_str(), "wb+"));
  }
  DecoderRun(const DecoderRun&) = delete;
  DecoderRun& operator=(const DecoderRun&) = delete;

  // Runs `decode` on a FileExamination of `path` as detected into `format`.
  template <typename Decode>
  DecodedEntry Run(const std::string& path, const DetectedFormat& format, Decode decode) {
    FileExamination file(settings);
    file.path = path;
    file.listing_prefix = prefix;
    file.detected = format;
    uint64_t listing_before = output.listing_file.position;
    uint64_t comparison_before = output.comparison_file.position;
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    decode(file);
    AppendEntry(output, file.entry);  // as the writer does after the decoder
    std::fflush(stdout);
    last_checksum = file.last_checksum;
    DecodedEntry entry;
    entry.screen = testing::internal::GetCapturedStdout();
    entry.listing = Tail(output.listing_file.stream.get(), listing_before);
    entry.comparison = Tail(output.comparison_file.stream.get(), comparison_before);
    return entry;
  }

  ScanSettings settings;
  ScanOutput output;
  std::string prefix = kPrefix;         // the listing prefix of the images decoded
  uint32_t last_checksum = 0xFFFFFFFF;  // of the latest image decoded

 private:
  static std::string Tail(std::FILE* stream, uint64_t from) {
    std::fflush(stream);
    std::fseek(stream, static_cast<long>(from), SEEK_SET);
    std::string bytes;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) bytes.append(buffer, got);
    std::fseek(stream, 0, SEEK_END);
    return bytes;
  }
};

// Checks that the listing gained what the screen showed, with CR LF line
// ends, and the comparison file one record over it that carries `checksum`.
inline void ExpectRecordedWhole(const DecodedEntry& entry, uint32_t checksum) {
  EXPECT_EQ(entry.listing, WithCrLf(entry.screen));
  EXPECT_EQ(entry.comparison,
            ComparisonRecordBytes(0, static_cast<uint32_t>(entry.listing.size()), checksum));
}

// Writes a database file of `entries` to `path` and opens it for the
// decoders' lookup.
inline void OpenDatabase(ScanSettings& settings, const std::string& path,
                         const std::vector<DatabaseEntry>& entries) {
  WriteFile(path, DatabaseFile(entries));
  settings.database_file = OwnedFile(std::fopen(path.c_str(), "rb"));
  settings.database_size = static_cast<int64_t>(entries.size() * kDatabaseRecordSize);
}

// CRC-32/CKSUM register after `data` on top of `reg` (start with 0, finish
// with ~).
inline uint32_t CrcOver(uint32_t reg, std::string_view data) {
  return Crc32Bytewise(reg, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

// Bytes that look like ROM data: no run of zeros, different in every bank.
inline std::string RomData(size_t size, unsigned seed) {
  std::string data(size, '\0');
  uint32_t x = 0x9E3779B9u * (seed + 1);
  for (size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    data[i] = static_cast<char>(x >> 24);
  }
  return data;
}

inline std::string Spaces(size_t count) { return std::string(count, ' '); }

// The third field of a second line that shows the checksum, padded to 30.
inline std::string ChecksumThirdField(uint32_t checksum) {
  return Padded(ChecksumField(checksum), 30);
}

// A second line as the screen shows it when no checksum was wanted: its
// third field blank.
inline std::string PlainSecondLine(const std::string& licensee, const std::string& flags) {
  return "[" + licensee + "] [" + flags + "]   [" + Spaces(30) + "]\n";
}

}  // namespace vorn::test

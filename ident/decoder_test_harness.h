// Runs a header decoder on one image as the scanner would, with a listing file
// and a comparison file open, and hands back what it printed and wrote.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "refdata/comparison_record.h"
#include "refdata/crc32.h"
#include "listing/listing_output.h"
#include "listing/scan_context.h"
#include "tests/support/test_support.h"

namespace vorn::test {

// A 33-character listing prefix, as the walk formats it for a plain file.
inline constexpr std::string_view kPrefix = "GAME.SMC       1048576 05-03-97  ";

struct DecodedEntry {
  std::string screen;      // what went to standard output
  std::string listing;     // what the listing file gained
  std::string comparison;  // what the comparison file gained
};

class DecoderRun {
 public:
  explicit DecoderRun(const TempDir& directory) {
    context.listing_prefix = std::string(kPrefix);
    context.two_line = true;
    context.listing_file.stream = OwnedFile(std::fopen((directory / "LIST.TXT").c_str(), "wb+"));
    context.comparison_file.stream = OwnedFile(std::fopen((directory / "LIST.CMP").c_str(), "wb+"));
  }
  DecoderRun(const DecoderRun&) = delete;
  DecoderRun& operator=(const DecoderRun&) = delete;

  template <typename Decode>
  DecodedEntry Run(const std::string& path, const DetectedFormat& format, Decode decode) {
    context.current_path = path;
    context.detected = format;
    uint64_t listing_before = context.listing_file.position;
    uint64_t comparison_before = context.comparison_file.position;
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    decode(context);
    AppendEntry(context);  // as the dispatch does after the decoder
    std::fflush(stdout);
    DecodedEntry entry;
    entry.screen = testing::internal::GetCapturedStdout();
    entry.listing = Tail(context.listing_file.stream.get(), listing_before);
    entry.comparison = Tail(context.comparison_file.stream.get(), comparison_before);
    return entry;
  }

  ScanContext context;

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

// The 12 bytes of a comparison record.
inline std::string ComparisonBytes(uint32_t start, uint32_t end, uint32_t checksum) {
  unsigned char bytes[kComparisonRecordSize];
  EncodeComparisonRecord({start, end, checksum}, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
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

// "Checksum=0x" and eight upper-case hexadecimal digits.
inline std::string ChecksumText(uint32_t checksum) {
  char text[24];
  std::snprintf(text, sizeof text, "Checksum=0x%08X", static_cast<unsigned>(checksum));
  return text;
}

// Gives the file `path` the last-write date noon of 5 March 1997, local time,
// which the listing prefix shows as 05-03-97.
inline void SetListingDate(const std::string& path) {
  std::tm date{};
  date.tm_year = 97;
  date.tm_mon = 2;
  date.tm_mday = 5;
  date.tm_hour = 12;
  date.tm_isdst = -1;
  auto when = std::chrono::system_clock::from_time_t(std::mktime(&date));
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(when));
}

// The summary block of a scan that found only the families given.
inline std::string Summary(int files, int snes, int game_boy) {
  char text[320];
  std::snprintf(text, sizeof text,
                "\nExamined %d files along with 0 files in 0 archives\n"
                "SNES: %04d   SGEN: 0000   GB  : %04d   N64 : 0000\n"
                "NES : 0000   PCE : 0000   SMS : 0000   GG  : 0000\n"
                "LYNX: 0000   COLC: 0000   2600: 0000   5200: 0000\n",
                files, snes, game_boy);
  return text;
}

}  // namespace vorn::test

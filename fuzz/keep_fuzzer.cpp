// vornkeep's readers: the listing-to-database conversion, the join of two
// database files and the show of one, each on arbitrary bytes.
//
// Input: a mode byte (its value modulo 3: 0 conversion, 1 join, 2 show; for
// the conversion, the rest of its value over 3 chooses the number of threads,
// 1 to 16, compared with one), then for the join a 16-bit split point between
// the two databases, for the show a type byte; the rest is the listing or the
// database bytes.
//
// Properties: a converted database is whole 35-byte records in ascending
// checksum order without duplicates (and no checksum 0 or 0xFFFFFFFF), a
// failed conversion writes nothing, and a conversion of the listing in view
// on several threads ends as the one of its stream, with the same bytes; a join writes whole
// records taken from its inputs, and of two sorted inputs without duplicates exactly their union in
// order, the first input's record winning a tie; a show prints one 45-byte line per shown record
// and extracts exactly the shown records.
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "keep/convert_listing.h"
#include "keep/join_databases.h"
#include "keep/show_database.h"
#include "platform/little_endian.h"
#include "refdata/database_record.h"

namespace {

constexpr size_t kRecord = vorn::kDatabaseRecordSize;

// The whole records of a database's bytes.
std::vector<std::string> Records(std::string_view bytes) {
  std::vector<std::string> records;
  for (size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
    records.emplace_back(bytes.substr(at, kRecord));
  }
  return records;
}

uint32_t ChecksumOf(const std::string& record) {
  return vorn::DecodeLe32(reinterpret_cast<const unsigned char*>(record.data()));
}

bool StrictlyAscending(const std::vector<std::string>& records) {
  for (size_t i = 1; i < records.size(); ++i) {
    if (ChecksumOf(records[i - 1]) >= ChecksumOf(records[i])) return false;
  }
  return true;
}

void FuzzConversion(std::string_view listing, int threads) {
  std::FILE* in = vorn::fuzz::FileWith(listing);
  std::FILE* out = vorn::fuzz::AnonymousFile();
  const vorn::Status result = vorn::ConvertListing({.file = in, .name = "LIST.TXT"}, out);
  std::string database = vorn::fuzz::ContentsOf(out);
  std::FILE* threaded_out = vorn::fuzz::AnonymousFile();
  const vorn::Status threaded =
      vorn::ConvertListing({.file = in, .name = "LIST.TXT"}, threaded_out, &listing, threads);
  VORN_FUZZ_CHECK(threaded.message() == result.message());
  VORN_FUZZ_CHECK(vorn::fuzz::ContentsOf(threaded_out) == database);
  std::fclose(in);
  std::fclose(out);
  std::fclose(threaded_out);
  if (!result.ok()) {
    VORN_FUZZ_CHECK(database.empty());
    VORN_FUZZ_CHECK(!result.message().empty() && result.message().back() == '\n');
    return;
  }
  VORN_FUZZ_CHECK(database.size() % kRecord == 0);
  std::vector<std::string> records = Records(database);
  VORN_FUZZ_CHECK(StrictlyAscending(records));
  for (const std::string& record : records) {
    uint32_t checksum = ChecksumOf(record);
    VORN_FUZZ_CHECK(checksum != 0 && checksum != 0xFFFFFFFFu);
  }
}

void FuzzJoin(std::string_view first, std::string_view second) {
  std::FILE* a = vorn::fuzz::FileWith(first);
  std::FILE* b = vorn::fuzz::FileWith(second);
  std::FILE* out = vorn::fuzz::AnonymousFile();
  const vorn::Status result = vorn::JoinDatabases({.file = a, .number = 1, .name = "A.DB"},
                                                  {.file = b, .number = 2, .name = "B.DB"}, out);
  std::string joined = vorn::fuzz::ContentsOf(out);
  std::fclose(a);
  std::fclose(b);
  std::fclose(out);
  VORN_FUZZ_CHECK(result.ok());
  VORN_FUZZ_CHECK(joined.size() % kRecord == 0);
  std::vector<std::string> records_a = Records(first);
  std::vector<std::string> records_b = Records(second);
  std::vector<std::string> output = Records(joined);
  VORN_FUZZ_CHECK(output.size() <= records_a.size() + records_b.size());
  std::multiset<std::string> inputs(records_a.begin(), records_a.end());
  inputs.insert(records_b.begin(), records_b.end());
  for (const std::string& record : output) {
    auto found = inputs.find(record);
    VORN_FUZZ_CHECK(found != inputs.end());
    inputs.erase(found);
  }
  if (StrictlyAscending(records_a) && StrictlyAscending(records_b)) {
    std::map<uint32_t, std::string> expected;
    for (const std::string& record : records_b) expected[ChecksumOf(record)] = record;
    for (const std::string& record : records_a) expected[ChecksumOf(record)] = record;
    std::vector<std::string> union_records;
    for (const auto& [checksum, record] : expected) union_records.push_back(record);
    VORN_FUZZ_CHECK(output == union_records);
  }
}

void FuzzShow(std::string_view database, int type_filter) {
  std::FILE* in = vorn::fuzz::FileWith(database);
  std::FILE* text = vorn::fuzz::AnonymousFile();
  std::FILE* extraction = vorn::fuzz::AnonymousFile();
  const vorn::Status result =
      vorn::ShowDatabase({.file = in, .name = "A.DB"}, text, type_filter, extraction);
  std::string shown = vorn::fuzz::ContentsOf(text);
  std::string extracted = vorn::fuzz::ContentsOf(extraction);
  std::fclose(in);
  std::fclose(text);
  std::fclose(extraction);
  VORN_FUZZ_CHECK(result.ok());
  std::string expected_extraction;
  size_t expected_lines = 0;
  for (const std::string& record : Records(database)) {
    int type = static_cast<unsigned char>(record[4]);
    if (type_filter != 0 && type != type_filter) continue;
    expected_extraction += record;
    ++expected_lines;
  }
  VORN_FUZZ_CHECK(extracted == expected_extraction);
  VORN_FUZZ_CHECK(shown.size() == expected_lines * vorn::kShownLineSize);
  for (size_t line = 0; line < expected_lines; ++line) {
    std::string_view text_line =
        std::string_view(shown).substr(line * vorn::kShownLineSize, vorn::kShownLineSize);
    VORN_FUZZ_CHECK(text_line.back() == '\n');
    for (size_t i = 0; i < vorn::kDatabaseTitleSize; ++i) {
      unsigned char c = static_cast<unsigned char>(text_line[i]);
      VORN_FUZZ_CHECK(c >= 0x20 && c != 0x7F);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorn::fuzz::EnterQuietPrivateDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::fuzz::InputReader in{data, size};
  const uint8_t mode = in.Byte();
  switch (mode % 3) {
    case 0: FuzzConversion(in.Rest(), 1 + mode / 3 % 16); break;
    case 1: {
      uint32_t split = in.Number(2);
      std::string_view rest = in.Rest();
      split = rest.empty() ? 0 : split % (rest.size() + 1);
      FuzzJoin(rest.substr(0, split), rest.substr(split));
      break;
    }
    default: {
      int type_filter = in.Byte() % 13;
      FuzzShow(in.Rest(), type_filter);
      break;
    }
  }
  return 0;
}

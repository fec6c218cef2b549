// An image through the scanner's own per-file path: the format detector, the
// decoder it picks (or the unknown-file path), the checksum (and the DAT
// digests with it), a lookup in a small database, the listing file and the
// comparison record.
//
// Input: a flags byte, then either the image itself, or (structured form) a
// 24-bit file size and pieces {24-bit offset, 8-bit length, bytes} laid into
// a zero-filled image of that size, so that the header blocks far into a file
// (0x7FC0, 0x101C0, an SMD block at 0x2080) are reached without writing the
// whole file into the input.
//
// Properties: every listing line is one line of printable bytes ending in
// CR LF; an image gives one entry of one or two lines (none only when it is
// an unknown file under -i); the comparison file is its head and whole
// 12-byte records whose ranges chain from 0 to the end of the listing.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "ident/detect_format.h"
#include "listing/file_examination.h"
#include "listing/listing_prefix.h"
#include "listing/scan_output.h"
#include "listing/scan_settings.h"
#include "refdata/comparison_record.h"
#include "refdata/database_record.h"
#include "scan/examine_file.h"
#include "scan/options.h"
#include "scan/scan_options.h"

namespace {

using vorn::fuzz::InputReader;

enum Flags : uint8_t {
  kTwoLine = 1,
  kChecksum = 2,
  kDatabase = 4,
  kComparison = 8,
  kNameBits = 16 | 32,  // which file name (and split series) the image gets
  kIgnoreUnknown = 64,
  kStructured = 128,
};

// Large enough for every probe of the detector (the last SNES header block
// behind a copier header ends at 0x101E0).
constexpr uint32_t kMaxStructuredSize = 0x11000;

struct Names {
  const char* image;
  const char* part;  // the next file of its split series, or null
};
constexpr Names kNames[] = {
    {"GAME.SMC", nullptr},
    {"GAMEA.SMC", "GAMEB.SMC"},
    {"GAME.1", "GAME.2"},
    {"game[1].bin", nullptr},
};

std::string BuildImage(InputReader& in, bool structured) {
  if (!structured) return std::string(in.Rest());
  uint32_t size = in.Number(3) % (kMaxStructuredSize + 1);
  std::string image(size, '\0');
  while (!in.Empty()) {
    uint32_t offset = in.Number(3);
    std::string_view piece = in.Take(in.Byte());
    if (offset >= size) continue;
    image.replace(offset, std::min<size_t>(piece.size(), size - offset),
                  piece.substr(0, size - offset));
  }
  return image;
}

struct Outcome {
  std::string listing;
  std::string comparison;
  uint32_t last_checksum = 0;
  vorn::DetectedKind kind = vorn::DetectedKind::kUnrecognised;
};

Outcome Examine(const char* name, uint64_t size, uint8_t flags, std::FILE* database,
                int64_t database_size) {
  vorn::ScanSettings settings;
  vorn::ScanOutput output;
  vorn::ScanOptions options;
  options.ignore_unknown = (flags & kIgnoreUnknown) != 0;
  settings.two_line = (flags & kTwoLine) != 0;
  settings.want_checksum = (flags & kChecksum) != 0;
  // The DAT digests go with the checksum: the same pass, nothing listed.
  settings.digests.crc32 = settings.digests.sha1 = settings.digests.md5 = settings.want_checksum;
  // The settings own the database, and close it.
  settings.database_file = vorn::OwnedFile(database);
  settings.database_size = database_size;
  if (database != nullptr) settings.want_checksum = true;
  settings.listing_file = true;
  output.listing_file = vorn::OutputFile{vorn::OwnedFile(vorn::fuzz::AnonymousFile()), "LIST.TXT"};
  if (flags & kComparison) {
    settings.two_line = true;
    settings.want_checksum = true;
    settings.comparison_file = true;
    output.comparison_file =
        vorn::OutputFile{vorn::OwnedFile(vorn::fuzz::AnonymousFile()), "LIST.CMP"};
    vorn::WriteOutput(output.comparison_file, vorn::ComparisonHead("out/LIST.TXT"));
  }
  vorn::FileToExamine file;
  file.path = name;
  file.listing_prefix = vorn::PlainFilePrefix(name, size, vorn::FileDate{5, 3, 97});
  file.size = size;
  vorn::FileExamination context(settings);
  vorn::ExamineFile(context, options, file);
  vorn::AppendEntry(output, context.entry);

  Outcome outcome;
  outcome.kind = context.detected.kind;
  outcome.last_checksum = context.last_checksum;
  outcome.listing = vorn::fuzz::ContentsOf(output.listing_file.stream.get());
  VORN_FUZZ_CHECK(outcome.listing.size() == output.listing_file.position);
  VORN_FUZZ_CHECK(!std::ferror(output.listing_file.stream.get()));
  output.listing_file.stream.Abandon();
  if (output.comparison_file.open()) {
    outcome.comparison = vorn::fuzz::ContentsOf(output.comparison_file.stream.get());
    output.comparison_file.stream.Abandon();
  }

  // The listing: whole lines of printable bytes.
  const std::string& listing = outcome.listing;
  size_t lines = 0;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find("\r\n", start);
    VORN_FUZZ_CHECK(end != std::string::npos);
    for (size_t i = start; i < end; ++i) {
      unsigned char c = static_cast<unsigned char>(listing[i]);
      VORN_FUZZ_CHECK(c >= 0x20 && c != 0x7F);
    }
    ++lines;
    start = end + 2;
  }
  const size_t entry_lines = settings.two_line ? 2 : 1;
  if (lines == 0) {
    VORN_FUZZ_CHECK(options.ignore_unknown && outcome.kind == vorn::DetectedKind::kUnrecognised);
  } else {
    VORN_FUZZ_CHECK(lines == entry_lines);
    VORN_FUZZ_CHECK(listing.compare(0, context.listing_prefix.size(), context.listing_prefix) == 0);
  }

  // The comparison file: its head, then one record per entry, chained.
  if (flags & kComparison) {
    const std::string head("LIST.TXT\0", 9);
    const std::string& comparison = outcome.comparison;
    VORN_FUZZ_CHECK(comparison.compare(0, head.size(), head) == 0);
    VORN_FUZZ_CHECK((comparison.size() - head.size()) % vorn::kComparisonRecordSize == 0);
    size_t records = (comparison.size() - head.size()) / vorn::kComparisonRecordSize;
    VORN_FUZZ_CHECK(records == lines / entry_lines);
    uint32_t position = 0;
    for (size_t r = 0; r < records; ++r) {
      vorn::ComparisonRecord record =
          vorn::DecodeComparisonRecord(reinterpret_cast<const unsigned char*>(comparison.data()) +
                                       head.size() + r * vorn::kComparisonRecordSize);
      VORN_FUZZ_CHECK(record.entry_start == position);
      VORN_FUZZ_CHECK(record.entry_end > record.entry_start);
      VORN_FUZZ_CHECK(record.checksum == context.last_checksum ||
                      outcome.kind == vorn::DetectedKind::kUnrecognised);
      position = record.entry_end;
    }
    VORN_FUZZ_CHECK(position == listing.size());
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorn::fuzz::EnterQuietPrivateDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputReader in{data, size};
  const uint8_t flags = in.Byte();
  const std::string image = BuildImage(in, (flags & kStructured) != 0);
  const Names& names = kNames[(flags & kNameBits) >> 4];
  vorn::fuzz::WriteWholeFile(names.image, image);
  // The further part of a split series: the image's first half.
  if (names.part != nullptr) {
    vorn::fuzz::WriteWholeFile(names.part, std::string_view(image).substr(0, image.size() / 2));
  }

  Outcome first = Examine(names.image, image.size(), flags, nullptr, 0);

  // Again with a database that holds the checksum the first pass found, under
  // a title taken from the image's last bytes (control bytes and all), so
  // that the database title reaches the listing.
  if ((flags & kDatabase) && (flags & (kChecksum | kComparison))) {
    vorn::DatabaseRecord record;
    record.checksum = first.last_checksum;
    record.console_type = image.empty() ? 0 : static_cast<uint8_t>(image.back());
    std::string_view tail =
        std::string_view(image).substr(image.size() > 30 ? image.size() - 30 : 0);
    std::copy(tail.begin(), tail.end(), record.title.begin());
    // Records before and after it, in ascending order without duplicates.
    vorn::DatabaseRecord before;
    before.checksum = 0;
    before.console_type = 6;
    vorn::DatabaseRecord after;
    after.checksum = 0xFFFFFFFFu;
    after.console_type = 99;
    std::string database;
    auto add = [&database](const vorn::DatabaseRecord& r) {
      unsigned char bytes[vorn::kDatabaseRecordSize];
      vorn::EncodeDatabaseRecord(r, bytes);
      database.append(reinterpret_cast<char*>(bytes), sizeof bytes);
    };
    if (record.checksum != 0) add(before);
    add(record);
    if (record.checksum != 0xFFFFFFFFu) add(after);
    std::FILE* file = vorn::fuzz::FileWith(database);
    Outcome second =
        Examine(names.image, image.size(), flags, file, static_cast<int64_t>(database.size()));
    VORN_FUZZ_CHECK(second.kind == first.kind);
    VORN_FUZZ_CHECK(second.last_checksum == first.last_checksum);
  }
  std::remove(names.image);
  if (names.part != nullptr) std::remove(names.part);
  return 0;
}

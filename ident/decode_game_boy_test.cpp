#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ident/decoder_test_harness.h"
#include "ident/decoders.h"
#include "ident/game_boy_tables.h"
#include "refdata/database_record.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::ChecksumText;
using test::ComparisonBytes;
using test::CrcOver;
using test::DecodedEntry;
using test::DecoderRun;
using test::kPrefix;
using test::RomData;
using test::Spaces;
using test::TempDir;
using test::WithCrLf;
using test::WriteFile;

struct GameBoyFields {
  std::string title;  // up to 16 bytes, zero bytes included
  uint8_t cartridge_type = 0;
  uint8_t rom_size = 0;
  uint8_t destination = 0;
  uint8_t licensee = 0;
};

// An image of `size` bytes with the entry point and the first logo bytes and
// the cartridge header behind `copier` bytes of copier header.
std::string GameBoyImage(size_t size, size_t copier, const GameBoyFields& fields,
                         unsigned seed = 0) {
  std::string image = RomData(size, seed);
  // The copier header and the first KiB (vectors and code) are blank.
  image.replace(0, copier + 0x400, std::string(copier + 0x400, '\0'));
  image.replace(copier + 0x100, 6, std::string("\x00\xC3\x50\x01\xCE\xED", 6));
  std::string header(0x18, '\0');
  header.replace(0, 16, fields.title + std::string(16 - fields.title.size(), '\0'));
  header[0x147 - 0x134] = static_cast<char>(fields.cartridge_type);
  header[0x148 - 0x134] = static_cast<char>(fields.rom_size);
  header[0x14A - 0x134] = static_cast<char>(fields.destination);
  header[0x14B - 0x134] = static_cast<char>(fields.licensee);
  image.replace(copier + 0x134, header.size(), header);
  return image;
}

DetectedFormat GameBoy(int copier_header_size) {
  DetectedFormat format;
  format.kind = DetectedKind::kGameBoy;
  format.copier_header_size = copier_header_size;
  return format;
}

DecodedEntry DecodeFile(DecoderRun& run, const std::string& path, int copier, uint64_t size) {
  return run.Run(path, GameBoy(copier), [&](ScanContext& context) { DecodeGameBoy(context, size); });
}

std::string SecondLine(const std::string& licensee, const std::string& flags) {
  return "[" + licensee + "] [" + flags + "]   [" + Spaces(30) + "]\n";
}

TEST(DecodeGameBoy, ListsHeaderFieldsOnBothLines) {
  struct LineCase {
    const char* name;
    std::string file;
    uint64_t size;
    int copier;
    std::string first;
    std::string second;
  };
  const std::vector<LineCase> cases = {
      {"128 KiB, no copier header", GameBoyImage(131072, 0, {"POCKET TEST", 3, 2, 0, 0x01}),
       131072, 0, "[GB  /08/JAP] [POCKET TEST" + Spaces(19) + "]",
       SecondLine("Nintendo            ", "ROM/MB1/RAM/BAT/   ")},
      {"copier header; 16-character title; 21-character licensee cut to 20",
       GameBoyImage(131072 + 512, 512, {"ABCDEFGHIJKLMNOP", 4, 4, 1, 0xAC}), 131072 + 512, 512,
       "[GB  /32/USA] [ABCDEFGHIJKLMNOP" + Spaces(14) + "]",
       SecondLine("ToeiAnimation/Shouei", "ROM/MB2/-4-/-4-/HDR")},
      {"title ends at a zero byte; type 7; size code 5; destination 2; licensee 0",
       GameBoyImage(32768, 0, {std::string("ABCDE\0GH", 8), 7, 5, 2, 0x00}), 32768, 0,
       "[GB  /00/2  ] [ABCDE" + Spaces(25) + "]",
       SecondLine("Code=02 00          ", "   /   /   /   /   ")},
      {"negative type and size code; destination 0xD0; control bytes in the title",
       GameBoyImage(65536, 0, {"\x1B[2J\n", 0xFF, 0x80, 0xD0, 0x33}), 65536, 0,
       "[GB  /00/  ] [?[2J?" + Spaces(25) + "]",
       SecondLine("Nintendo            ", "   /   /   /   /   ")},
      {"shorter than 32 KiB is marked; unnamed licensee with destination 1",
       GameBoyImage(20000, 0, {"SMALL", 1, 0, 1, 0xC1}), 20000, 0,
       "[GB  /02/USA] [SMALL" + Spaces(25) + "]",
       SecondLine("Code=01 C1          ", "ROM/MB1/   /   /HDR")},
      {"destination giving a control character; licensee above the table",
       GameBoyImage(32768, 0, {"DEST", 6, 1, 0x4F, 0xEF}), 32768, 0,
       "[GB  /04/?  ] [DEST" + Spaces(26) + "]",
       SecondLine("Code=4F EF          ", "ROM/MB2/   /BAT/   ")},
      {"the last licensee of the table", GameBoyImage(32768, 0, {"LAST", 5, 3, 0, 0xEE}), 32768,
       0, "[GB  /16/JAP] [LAST" + Spaces(26) + "]",
       SecondLine("IGS                 ", "ROM/MB2/   /   /   ")},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "GAME.GB", c.file);
    DecoderRun run(dir);
    DecodedEntry entry = DecodeFile(run, dir / "GAME.GB", c.copier, c.size);
    EXPECT_EQ(entry.screen, std::string(kPrefix) + c.first + "\n" + c.second);
    EXPECT_EQ(entry.listing, WithCrLf(entry.screen));
    EXPECT_EQ(run.context.family_counts[kGameBoy], 1);
  }
}

TEST(GameBoyTables, LicenseeNamesByCode) {
  EXPECT_EQ(GameBoyLicenseeName(0x01).value_or(""), "Nintendo");
  EXPECT_EQ(GameBoyLicenseeName(0x33).value_or(""), "Nintendo");
  EXPECT_EQ(GameBoyLicenseeName(0xAC).value_or(""), "ToeiAnimation/Shouei ");
  EXPECT_FALSE(GameBoyLicenseeName(0x00).has_value());
  EXPECT_FALSE(GameBoyLicenseeName(0x02).has_value());
  EXPECT_FALSE(GameBoyLicenseeName(0xFF).has_value());
  for (size_t i = 1; i < kGameBoyLicensees.size(); ++i) {
    EXPECT_LT(kGameBoyLicensees[i - 1].code, kGameBoyLicensees[i].code) << i;
  }
}

TEST(DecodeGameBoy, ChecksumIsLookedUpAndRecorded) {
  TempDir dir;
  const std::string known = GameBoyImage(65536, 0, {"KNOWN", 3, 1, 1, 0x01}, 1);
  const std::string other = GameBoyImage(32768 + 512, 512, {"OTHER", 0, 0, 0, 0x01}, 2);
  WriteFile(dir / "KNOWN.GB", known);
  WriteFile(dir / "OTHER.GB", other);
  // The ROM data behind the copier header, leaving out the first 512 bytes.
  const uint32_t known_checksum = ~CrcOver(0, std::string_view(known).substr(512));
  const uint32_t other_checksum = ~CrcOver(0, std::string_view(other).substr(1024));

  DatabaseRecord record;
  record.checksum = known_checksum;
  record.console_type = kGameBoy;
  std::string title = "Known Game (USA)" + Spaces(14);
  std::copy(title.begin(), title.end(), record.title.begin());
  unsigned char bytes[kDatabaseRecordSize];
  EncodeDatabaseRecord(record, bytes);
  WriteFile(dir / "ALL.DB", std::string(reinterpret_cast<char*>(bytes), sizeof bytes));

  DecoderRun run(dir);
  run.context.want_checksum = true;
  run.context.database_file = std::fopen((dir / "ALL.DB").c_str(), "rb");
  run.context.database_size = kDatabaseRecordSize;
  DecodedEntry first = DecodeFile(run, dir / "KNOWN.GB", 0, known.size());
  DecodedEntry second = DecodeFile(run, dir / "OTHER.GB", 512, other.size());
  std::fclose(run.context.database_file);

  EXPECT_EQ(first.screen, std::string(kPrefix) + "[GB  /04/USA] [KNOWN" + Spaces(25) + "]\n" +
                              "[Nintendo            ] [ROM/MB1/RAM/BAT/   ]   [Known Game (USA)" +
                              Spaces(14) + "]\n");
  EXPECT_EQ(second.screen, std::string(kPrefix) + "[GB  /02/JAP] [OTHER" + Spaces(25) + "]\n" +
                               "[Nintendo            ] [ROM/   /   /   /HDR]   [" +
                               ChecksumText(other_checksum) + Spaces(11) + "]\n");
  const uint32_t first_end = static_cast<uint32_t>(first.listing.size());
  EXPECT_EQ(first.comparison, ComparisonBytes(0, first_end, known_checksum));
  EXPECT_EQ(second.comparison, ComparisonBytes(first_end,
                                               first_end + static_cast<uint32_t>(second.listing.size()),
                                               other_checksum));
  EXPECT_EQ(run.context.family_counts[kGameBoy], 2);
}

TEST(DecodeGameBoy, OddImagesStayOneLineEachWithWholeRecords) {
  struct OddCase {
    const char* name;
    std::string file;
    int copier;
    std::string first;
    std::string second;
  };
  const std::string probes = std::string("\x00\xC3\x50\x01\xCE\xED", 6);
  const std::string full = GameBoyImage(32768, 0, {"POCKET TEST", 3, 2, 1, 0x01});
  std::string zeros(32768, '\0');
  zeros.replace(0x100, 6, probes);
  std::string ones(32768, '\xFF');
  ones.replace(0x100, 6, probes);
  const std::vector<OddCase> cases = {
      {"cut right after the probe bytes", full.substr(0, 0x106), 0,
       "[GB  /02/JAP] [" + Spaces(30) + "]",
       SecondLine("Code=00 00          ", "ROM/   /   /   /HDR")},
      {"cut inside the title", full.substr(0, 0x13A), 0, "[GB  /02/JAP] [POCKET" + Spaces(24) + "]",
       SecondLine("Code=00 00          ", "ROM/   /   /   /HDR")},
      {"copier header, cut after the probe bytes",
       std::string(512, '\0') + full.substr(0, 0x106), 512, "[GB  /02/JAP] [" + Spaces(30) + "]",
       SecondLine("Code=00 00          ", "ROM/   /   /   /HDR")},
      {"every header byte 0x00", zeros, 0, "[GB  /02/JAP] [" + Spaces(30) + "]",
       SecondLine("Code=00 00          ", "ROM/   /   /   /   ")},
      {"every header byte 0xFF", ones, 0,
       "[GB  /00//  ] [" + std::string(16, '\xFF') + Spaces(14) + "]",
       SecondLine("Code=FF FF          ", "   /   /   /   /   ")},
  };
  for (const OddCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "ODD.GB", c.file);
    DecoderRun run(dir);
    run.context.want_checksum = true;
    DecodedEntry entry = DecodeFile(run, dir / "ODD.GB", c.copier, c.file.size());
    std::string second = c.second;
    second.replace(second.find(Spaces(30)), 30,
                   ChecksumText(run.context.last_checksum) + Spaces(11));
    EXPECT_EQ(entry.screen, std::string(kPrefix) + c.first + "\n" + second);
    EXPECT_EQ(entry.listing, WithCrLf(entry.screen));
    EXPECT_EQ(entry.comparison, ComparisonBytes(0, static_cast<uint32_t>(entry.listing.size()),
                                                run.context.last_checksum));
  }
}

}  // namespace
}  // namespace vorn

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ident/decoder_test_harness.h"
#include "ident/decoders.h"
#include "refdata/database_record.h"
#include "refdata/detected_format.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::ComparisonBytes;
using test::DecodedEntry;
using test::DecoderRun;
using test::kPrefix;
using test::TempDir;
using test::WithCrLf;
using test::WriteFile;

// The header fields in ROM order (the file holds them byte-swapped).
struct Cartridge {
  std::string title;         // ROM 0x20, 20 bytes
  std::string ident = "NSME";  // ROM 0x3B media format, 0x3C-0x3D game code, 0x3E country
  char game_type = 'F';      // ROM 0x0F
};

// A byte-swapped image of `size` bytes (even): every 16-bit word of the ROM
// with its two bytes exchanged.
std::string MakeImage(size_t size, const Cartridge& cartridge) {
  std::string rom(size, '\0');
  uint32_t seed = 777;
  for (char& c : rom) {
    seed = seed * 1103515245 + 12345;
    c = static_cast<char>(seed >> 16);
  }
  rom.replace(0, 4, "\x80\x37\x12\x40");
  rom.replace(0x0F, 1, 1, cartridge.game_type);
  rom.replace(0x20, 20, std::string(20, ' '));
  rom.replace(0x20, cartridge.title.size(), cartridge.title);
  rom.replace(0x3B, cartridge.ident.size(), cartridge.ident);
  for (size_t i = 0; i + 1 < rom.size(); i += 2) std::swap(rom[i], rom[i + 1]);
  return rom;
}

DecodedEntry Decode(DecoderRun& run, const std::string& path) {
  DetectedFormat format;
  format.kind = DetectedKind::kNintendo64;
  format.copier_header_size = 1536;
  const uint64_t size = test::FileExists(path) ? test::ReadFile(path).size() : 0;
  return run.Run(path, format, [&](ScanContext& context) { DecodeNintendo64(context, size); });
}

// A database file holding one record, opened for the lookup.
std::FILE* OpenDatabase(ScanContext& context, const std::string& path, uint32_t checksum,
                        const std::string& title) {
  DatabaseRecord record;
  record.checksum = checksum;
  record.console_type = kNintendo64;
  record.title.fill(' ');
  title.copy(record.title.data(), record.title.size());
  unsigned char bytes[kDatabaseRecordSize];
  EncodeDatabaseRecord(record, bytes);
  WriteFile(path, std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
  context.database_file = std::fopen(path.c_str(), "rb");
  context.database_size = kDatabaseRecordSize;
  return context.database_file;
}

struct ListingCase {
  const char* what;
  std::string bytes;
  std::string first_line;   // after the prefix
  std::string second_line;
};

const std::string kNoChecksum = "[                              ]";

std::vector<ListingCase> ListingCases() {
  const size_t mib = 1024 * 1024;
  std::string header_ff = std::string("\x37\x80\x40\x12", 4) + std::string(0x3C, '\xFF');
  const std::string ff20(20, '\xFF');
  return {
      // The "NSM" games save to RAM whatever their game-type letter says.
      {"8 MiB and a little more, NSM prefix",
       MakeImage(8 * mib + 131070, {"SUPER RACER 64", "NSME", 'D'}),
       "[N64 /064/USA][SUPER RACER 64                ]",
       "[Nintendo-NSM        ] [ROM/RAM/   /   /NSMED] " + kNoChecksum},
      {"controller pak, Europe", MakeImage(1 * mib, {"US OPEN", "NTUP", 'G'}),
       "[N64 /008/EUR][US OPEN                       ]",
       "[Acclaim-NTU         ] [ROM/   /CON/   /NTUPG] " + kNoChecksum},
      {"unlisted maker, country and game type, control byte in the title",
       MakeImage(3 * mib / 2, {"BAD\x1B[2JTITLE", "NABI", 'A'}),
       "[N64 /012/INK][BAD?[2JTITLE                  ]",
       "[Unknown-NAB         ] [ROM/?A?/   /   /NABIA] " + kNoChecksum},
      {"rumble pak, ident cut short by a zero byte",
       MakeImage(2 * mib, {"QUAKE ZONE", std::string("N\0\0J", 4), 'H'}),
       "[N64 /016/JAP][QUAKE ZONE                    ]",
       "[Unknown-N           ] [ROM/RAM/   /RUM/N    ] " + kNoChecksum},
      {"Germany, game-type letter zero", MakeImage(131070, {"ZWERG", "NWRD", '\0'}),
       "[N64 /000/GER][ZWERG                         ]",
       "[Nintendo-NWR        ] [ROM/? ?/   /   /NWRD ] " + kNoChecksum},
      // Damaged images keep one line each.
      {"cut right after the probe bytes", "\x37\x80\x40\x12",
       "[N64 /000/][                              ]",
       "[Unknown-            ] [ROM/? ?/   /   /     ] " + kNoChecksum},
      {"cut inside the title", MakeImage(1 * mib, {"HALF A TITLE", "NSME", 'F'}).substr(0, 0x25),
       "[N64 /000/][HALF                          ]",
       "[Unknown-            ] [ROM/RAM/   /   /     ] " + kNoChecksum},
      {"every header byte 0x00", std::string("\x37\x80\x40\x12", 4) + std::string(0x3C, '\0'),
       "[N64 /000/][                              ]",
       "[Unknown-            ] [ROM/? ?/   /   /     ] " + kNoChecksum},
      {"every header byte 0xFF", header_ff, "[N64 /000/\xFFNK][" + ff20 + "          ]",
       "[Unknown-\xFF\xFF\xFF         ] [ROM/?\xFF?/   /   /\xFF\xFF\xFF\xFF\xFF] " + kNoChecksum},
  };
}

TEST(DecodeNintendo64, ListsEachField) {
  for (const ListingCase& c : ListingCases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    DecoderRun run(dir);
    WriteFile(dir / "GAME.V64", c.bytes);
    const std::string expected = std::string(kPrefix) + c.first_line + "\n" + c.second_line + "\n";
    DecodedEntry entry = Decode(run, dir / "GAME.V64");
    EXPECT_EQ(entry.screen, expected);
    EXPECT_EQ(entry.listing, WithCrLf(expected));
    // Without checksums the record carries the preset 0xFFFFFFFF.
    EXPECT_EQ(entry.comparison,
              ComparisonBytes(0, static_cast<uint32_t>(entry.listing.size()), 0xFFFFFFFF));
    EXPECT_EQ(run.context.family_counts[kNintendo64], 1);
  }
}

TEST(DecodeNintendo64, ChecksumSkipsTheBootCodeAndIsLookedUp) {
  TempDir dir;
  DecoderRun run(dir);
  run.context.two_line = false;
  run.context.want_checksum = true;
  const std::string image = MakeImage(1024 * 1024, {"US OPEN", "NTUP", 'G'});
  const uint32_t checksum = ~test::CrcOver(0, image.substr(1536));
  WriteFile(dir / "GAME.V64", image);
  const std::string first_line =
      std::string(kPrefix) + "[N64 /008/EUR][US OPEN                       ]\n";

  DecodedEntry one_line = Decode(run, dir / "GAME.V64");
  EXPECT_EQ(one_line.screen, first_line);
  EXPECT_EQ(one_line.comparison, ComparisonBytes(0, 81, checksum));

  run.context.two_line = true;
  DecodedEntry two_lines = Decode(run, dir / "GAME.V64");
  EXPECT_EQ(two_lines.screen, first_line + "[Acclaim-NTU         ] [ROM/   /CON/   /NTUPG] [" +
                                  test::ChecksumText(checksum) + test::Spaces(11) + "]\n");
  EXPECT_EQ(two_lines.comparison, ComparisonBytes(81, 243, checksum));

  std::FILE* database = OpenDatabase(run.context, dir / "GAMES.DB", checksum, "US OPEN (USA)");
  DecodedEntry found = Decode(run, dir / "GAME.V64");
  std::fclose(database);
  EXPECT_EQ(found.screen, first_line +
                              "[Acclaim-NTU         ] [ROM/   /CON/   /NTUPG] [US OPEN (USA)                 ]\n");
  EXPECT_EQ(found.comparison, ComparisonBytes(243, 405, checksum));
  EXPECT_EQ(run.context.family_counts[kNintendo64], 3);
}

}  // namespace
}  // namespace vorn

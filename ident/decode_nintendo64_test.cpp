#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ident/decoder_test_harness.h"
#include "ident/decoders.h"
#include "listing/detected_format.h"
#include "tests/support/listing_fixtures.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::ChecksumThirdField;
using test::ComparisonRecordBytes;
using test::DecodedEntry;
using test::DecoderRun;
using test::kPrefix;
using test::TempDir;
using test::WithCrLf;
using test::WriteFile;

// The header fields in ROM order (the file holds them byte-swapped).
struct Cartridge {
  std::string title;           // ROM 0x20, 20 bytes
  std::string ident = "NSME";  // ROM 0x3B media format, 0x3C-0x3D game code, 0x3E country
  char game_type = 'F';        // ROM 0x0F
};

// A ROM of `size` bytes in cartridge order (big-endian words).
std::string MakeRom(size_t size, const Cartridge& cartridge) {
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
  return rom;
}

// The file of `rom` (a whole number of 32-bit words) stored in `order`.
std::string Stored(const std::string& rom, Nintendo64ByteOrder order) {
  std::string file = rom;
  for (size_t i = 0; i + 3 < rom.size(); i += 4) {
    switch (order) {
      case Nintendo64ByteOrder::kBigEndian: break;
      case Nintendo64ByteOrder::kByteSwapped:  // 37 80 40 12
        file.replace(i, 4, {rom[i + 1], rom[i], rom[i + 3], rom[i + 2]});
        break;
      case Nintendo64ByteOrder::kWordReversed:  // 40 12 37 80
        file.replace(i, 4, {rom[i + 3], rom[i + 2], rom[i + 1], rom[i]});
        break;
    }
  }
  return file;
}

// A byte-swapped image of `size` bytes (a multiple of 4).
std::string MakeImage(size_t size, const Cartridge& cartridge) {
  return Stored(MakeRom(size, cartridge), Nintendo64ByteOrder::kByteSwapped);
}

constexpr Nintendo64ByteOrder kOrders[] = {Nintendo64ByteOrder::kBigEndian,
                                           Nintendo64ByteOrder::kByteSwapped,
                                           Nintendo64ByteOrder::kWordReversed};

DecodedEntry Decode(DecoderRun& run, const std::string& path,
                    Nintendo64ByteOrder order = Nintendo64ByteOrder::kByteSwapped) {
  DetectedFormat format;
  format.kind = DetectedKind::kNintendo64;
  format.copier_header_size = 1536;
  format.nintendo64_order = order;
  const uint64_t size = test::FileExists(path) ? test::ReadFile(path).size() : 0;
  return run.Run(path, format, [&](ScanContext& context) { DecodeNintendo64(context, size); });
}

struct ListingCase {
  const char* what;
  std::string bytes;
  std::string first_line;  // after the prefix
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
       MakeImage(8 * mib + 131068, {"SUPER RACER 64", "NSME", 'D'}),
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
      {"Germany, game-type letter zero", MakeImage(131068, {"ZWERG", "NWRD", '\0'}),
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
    const std::string expected = kPrefix + c.first_line + "\n" + c.second_line + "\n";
    DecodedEntry entry = Decode(run, dir / "GAME.V64");
    EXPECT_EQ(entry.screen, expected);
    // Without checksums the record carries the preset 0xFFFFFFFF.
    test::ExpectRecordedWhole(entry, 0xFFFFFFFF);
    EXPECT_EQ(run.context.family_counts[kNintendo64], 1);
  }
}

// A cartridge lists alike in every byte order: the header fields by their
// ROM addresses, and the checksum of the byte-swapped file.
TEST(DecodeNintendo64, EveryByteOrderListsLikeTheByteSwappedFile) {
  struct OrderCase {
    const char* what;
    std::string rom;
    std::string first_line;   // after the prefix
    std::string second_line;  // up to the third field
  };
  const size_t mib = 1024 * 1024;
  const std::vector<OrderCase> cases = {
      {"controller pak", MakeRom(1 * mib, {"US OPEN", "NTUP", 'G'}),
       "[N64 /008/EUR][US OPEN                       ]",
       "[Acclaim-NTU         ] [ROM/   /CON/   /NTUPG] "},
      {"odd-length title, every ident character",
       MakeRom(3 * mib / 2, {"ABCDEFGHIJKLMNOPQRS", "N7IJ", 'F'}),
       "[N64 /012/JAP][ABCDEFGHIJKLMNOPQRS           ]",
       "[Electronic Arts-N7I ] [ROM/RAM/   /   /N7IJF] "},
      {"ident cut short by a zero byte",
       MakeRom(2 * mib, {"QUAKE ZONE", std::string("N\0\0J", 4), 'H'}),
       "[N64 /016/JAP][QUAKE ZONE                    ]",
       "[Unknown-N           ] [ROM/RAM/   /RUM/N    ] "},
  };
  for (const OrderCase& c : cases) {
    const std::string byte_swapped = Stored(c.rom, Nintendo64ByteOrder::kByteSwapped);
    const std::string expected = kPrefix + c.first_line + "\n" + c.second_line + "[" +
                                 ChecksumThirdField(~test::CrcOver(0, byte_swapped.substr(1536))) +
                                 "]\n";
    for (Nintendo64ByteOrder order : kOrders) {
      SCOPED_TRACE(std::string(c.what) + ", order " + std::to_string(static_cast<int>(order)));
      TempDir dir;
      DecoderRun run(dir);
      run.context.want_checksum = true;
      WriteFile(dir / "GAME", Stored(c.rom, order));
      DecodedEntry entry = Decode(run, dir / "GAME", order);
      EXPECT_EQ(entry.screen, expected);
      EXPECT_EQ(entry.listing, WithCrLf(expected));
    }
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
  const std::string first_line = kPrefix + "[N64 /008/EUR][US OPEN                       ]\n";

  DecodedEntry one_line = Decode(run, dir / "GAME.V64");
  EXPECT_EQ(one_line.screen, first_line);
  EXPECT_EQ(one_line.comparison, ComparisonRecordBytes(0, 81, checksum));

  run.context.two_line = true;
  DecodedEntry two_lines = Decode(run, dir / "GAME.V64");
  EXPECT_EQ(two_lines.screen, first_line + "[Acclaim-NTU         ] [ROM/   /CON/   /NTUPG] [" +
                                  ChecksumThirdField(checksum) + "]\n");
  EXPECT_EQ(two_lines.comparison, ComparisonRecordBytes(81, 243, checksum));

  std::FILE* database =
      test::OpenDatabase(run.context, dir / "GAMES.DB", {{checksum, kNintendo64, "US OPEN (USA)"}});
  DecodedEntry found = Decode(run, dir / "GAME.V64");
  std::fclose(database);
  EXPECT_EQ(
      found.screen,
      first_line +
          "[Acclaim-NTU         ] [ROM/   /CON/   /NTUPG] [US OPEN (USA)                 ]\n");
  EXPECT_EQ(found.comparison, ComparisonRecordBytes(243, 405, checksum));
  EXPECT_EQ(run.context.family_counts[kNintendo64], 3);
}

#if defined(VORNSCAN_PROGRAM) && defined(VORNKEEP_PROGRAM)
// The .z64, .v64 and .n64 file of one cartridge list alike but for their
// names, with one checksum; a database made from the listing of the .v64
// file names all three.
TEST(DecodeNintendo64, DatabaseOfOneByteOrderIdentifiesAllThree) {
  TempDir dir;
  const std::string rom = MakeRom(1024 * 1024, {"US OPEN", "NTUP", 'G'});
  WriteFile(dir / "roms/OPEN.Z64", Stored(rom, Nintendo64ByteOrder::kBigEndian));
  WriteFile(dir / "roms/OPEN.V64", Stored(rom, Nintendo64ByteOrder::kByteSwapped));
  WriteFile(dir / "roms/OPEN.N64", Stored(rom, Nintendo64ByteOrder::kWordReversed));
  WriteFile(dir / "known/OPEN.V64", Stored(rom, Nintendo64ByteOrder::kByteSwapped));
  for (const char* name : {"roms/OPEN.Z64", "roms/OPEN.V64", "roms/OPEN.N64", "known/OPEN.V64"}) {
    test::SetFixtureDate(dir / name);
  }
  const std::string checksum =
      ChecksumThirdField(
          ~test::CrcOver(0, Stored(rom, Nintendo64ByteOrder::kByteSwapped).substr(1536))) +
      "]\n";
  // The entry of `name` with `third` ending its second line.
  auto entry = [](const char* name, const std::string& third) {
    return test::EntryPrefix(name) + "[N64 /008/EUR][US OPEN                       ]\n" +
           "[Acclaim-NTU         ] [ROM/   /CON/   /NTUPG] [" + third;
  };
  auto summary = [](int files) {
    return "\nExamined " + std::to_string(files) +
           " files along with 0 files in 0 archives\n"
           "SNES: 0000   SGEN: 0000   GB  : 0000   N64 : 000" +
           std::to_string(files) +
           "\n"
           "NES : 0000   PCE : 0000   SMS : 0000   GG  : 0000\n"
           "LYNX: 0000   COLC: 0000   2600: 0000   5200: 0000\n";
  };
  // Sorted by name: N64, V64, Z64.
  test::RunResult scan =
      test::RunProgram(VORNSCAN_PROGRAM, {"-l", "-f", "-dir=roms"}, dir.path(), {"VORNSCAN="});
  EXPECT_EQ(scan.status, 0);
  EXPECT_EQ(scan.output, entry("OPEN.N64", checksum) + entry("OPEN.V64", checksum) +
                             entry("OPEN.Z64", checksum) + summary(3));

  test::RunResult known = test::RunProgram(
      VORNSCAN_PROGRAM, {"-l", "-f", "-dir=known", "-out=KNOWN.TXT"}, dir.path(), {"VORNSCAN="});
  EXPECT_EQ(known.status, 0);
  test::RunResult keep = test::RunProgram(VORNKEEP_PROGRAM, {"KNOWN.TXT", "N64.DB"}, dir.path());
  EXPECT_EQ(keep.status, 0) << keep.output;
  const std::string title = "US OPEN                       ]\n";
  test::RunResult named = test::RunProgram(
      VORNSCAN_PROGRAM, {"-l", "-f", "-dir=roms", "-db=N64.DB"}, dir.path(), {"VORNSCAN="});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.output, entry("OPEN.N64", title) + entry("OPEN.V64", title) +
                              entry("OPEN.Z64", title) + summary(3));
}
#endif

}  // namespace
}  // namespace vorn

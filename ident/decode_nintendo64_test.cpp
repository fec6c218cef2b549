#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ident/decoder_test_scan.h"
#include "ident/decoders.h"
#include "refdata/detected_format.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::DecoderScan;
using test::kTestPrefix;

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

std::string Decode(DecoderScan& scan, const std::string& path) {
  return scan.Run(path, kNintendo64Image, 1536, [](ScanContext& context, uint64_t size) {
    DecodeNintendo64(context, size);
  });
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
    DecoderScan scan(/*two_line=*/true, /*want_checksum=*/false);
    test::WriteFile(scan.dir / "GAME.V64", c.bytes);
    std::string expected = kTestPrefix + c.first_line + "\n" + c.second_line + "\n";
    EXPECT_EQ(Decode(scan, scan.dir / "GAME.V64"), expected);
    std::string listing = scan.Listing();
    EXPECT_EQ(listing, test::WithCrLf(expected));
    std::vector<ComparisonRecord> records = scan.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].entry_start, 0u);
    EXPECT_EQ(records[0].entry_end, listing.size());
    EXPECT_EQ(records[0].checksum, 0xFFFFFFFFu);
    EXPECT_EQ(scan.context.family_counts[kNintendo64], 1);
  }
}

TEST(DecodeNintendo64, ChecksumSkipsTheBootCodeAndIsLookedUp) {
  DecoderScan scan(/*two_line=*/false, /*want_checksum=*/true);
  const std::string image = MakeImage(1024 * 1024, {"US OPEN", "NTUP", 'G'});
  const uint32_t checksum = test::Cksum(image.substr(1536));
  test::WriteFile(scan.dir / "GAME.V64", image);
  EXPECT_EQ(Decode(scan, scan.dir / "GAME.V64"),
            kTestPrefix + "[N64 /008/EUR][US OPEN                       ]\n");

  scan.context.two_line = true;
  char text[40];
  std::snprintf(text, sizeof text, "Checksum=0x%8.8X           ", checksum);
  EXPECT_EQ(Decode(scan, scan.dir / "GAME.V64"),
            kTestPrefix + "[N64 /008/EUR][US OPEN                       ]\n" +
                "[Acclaim-NTU         ] [ROM/   /CON/   /NTUPG] [" + text + "]\n");
  scan.OpenDatabase(checksum, kNintendo64, "US OPEN (USA)");
  std::string screen = Decode(scan, scan.dir / "GAME.V64");
  EXPECT_NE(screen.find("/NTUPG] [US OPEN (USA)                 ]\n"), std::string::npos) << screen;

  std::vector<ComparisonRecord> records = scan.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].entry_start, records[0].entry_end);
  EXPECT_EQ(records[2].entry_end, scan.Listing().size());
  for (const ComparisonRecord& record : records) EXPECT_EQ(record.checksum, checksum);
  EXPECT_EQ(scan.context.family_counts[kNintendo64], 3);
}

TEST(DecodeNintendo64, ImageThatVanishedIsCountedButNotListed) {
  DecoderScan scan(/*two_line=*/true, /*want_checksum=*/true);
  const std::string path = scan.dir / "GONE.V64";
  EXPECT_EQ(Decode(scan, path), "Could not open file " + path + "\n");
  EXPECT_EQ(scan.Listing(), "");
  EXPECT_TRUE(scan.Records().empty());
  EXPECT_EQ(scan.context.family_counts[kNintendo64], 1);
}

#ifdef VORNSCAN_PROGRAM
TEST(DecodeNintendo64, ScannerListsCartridgesAndCutImages) {
  test::TempDir dir;
  const std::string image = MakeImage(1024 * 1024, {"US OPEN", "NTUP", 'G'});
  test::WriteFile(dir / "roms/OPEN.V64", image);
  test::WriteFile(dir / "roms/CUT.V64", "\x37\x80\x40\x12");
  using namespace std::chrono;
  for (const char* name : {"roms/CUT.V64", "roms/OPEN.V64"}) {
    std::filesystem::last_write_time(dir / name,
                                     file_clock::from_sys(time_point_cast<system_clock::duration>(
                                         sys_days{1997y / 3 / 5} + 12h)));
  }
  char checksum[40];
  std::snprintf(checksum, sizeof checksum, "Checksum=0x%8.8X           ",
                test::Cksum(image.substr(1536)));
  const std::string expected =
      "CUT.V64              4 05-03-97  [N64 /000/][                              ]\n"
      "[Unknown-            ] [ROM/? ?/   /   /     ] [Checksum=0xFFFFFFFF           ]\n"
      "OPEN.V64       1048576 05-03-97  [N64 /008/EUR][US OPEN                       ]\n"
      "[Acclaim-NTU         ] [ROM/   /CON/   /NTUPG] [" + std::string(checksum) + "]\n"
      "\nExamined 2 files along with 0 files in 0 archives\n"
      "SNES: 0000   SGEN: 0000   GB  : 0000   N64 : 0002\n"
      "NES : 0000   PCE : 0000   SMS : 0000   GG  : 0000\n"
      "LYNX: 0000   COLC: 0000   2600: 0000   5200: 0000\n";

  test::RunResult run = test::RunProgram(VORNSCAN_PROGRAM, {"-l", "-f", "-dir=roms", "-out=LIST.TXT"},
                                         dir.path(), {"TZ=UTC", "VORNSCAN="});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(test::ReadFile(dir / "LIST.TXT"), test::WithCrLf(expected));
}
#endif

}  // namespace
}  // namespace vorn

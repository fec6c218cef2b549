#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ident/decoders.h"
#include "ident/genesis_rom.h"
#include "listing/detected_format.h"
#include "tests/support/decoder_run.h"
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
using test::Padded;
using test::TempDir;
using test::WriteFile;

// The fields of a cartridge header that the listing shows. Each text is
// stored from the start of its field; the rest of the header is spaces.
struct Cartridge {
  std::string company = "T-50 ";   // ROM 0x113, inside "(C)T-50 1994.JUL"
  std::string domestic;            // ROM 0x120, 48 bytes
  std::string overseas;            // ROM 0x150, 48 bytes
  std::string controllers = "J6";  // ROM 0x190
  std::string backup_ram = "RA";   // ROM 0x1B0
  std::string country = "JUE";     // ROM 0x1F0
};

void Put(std::string& rom, size_t at, const std::string& bytes) {
  rom.replace(at, bytes.size(), bytes);
}

// A ROM of `size` bytes (a multiple of 16 KiB) with the cartridge's header at
// 0x100; the rest is noise, or zeros when `noise` is off.
std::string MakeRom(size_t size, const Cartridge& cartridge, bool noise = true) {
  std::string rom(size, '\0');
  uint32_t seed = 12345;
  for (char& c : rom) {
    seed = seed * 1103515245 + 12345;
    if (noise) c = static_cast<char>(seed >> 16);
  }
  rom.replace(0x100, 0x100, 0x100, ' ');
  Put(rom, 0x100, "SEGA GENESIS    ");
  Put(rom, 0x110, "(C)" + cartridge.company + "1994.JUL");
  Put(rom, 0x120, cartridge.domestic);
  Put(rom, 0x150, cartridge.overseas);
  Put(rom, 0x180, "GM 00001051-00");
  Put(rom, 0x190, cartridge.controllers);
  Put(rom, 0x1B0, cartridge.backup_ram);
  Put(rom, 0x1F0, cartridge.country);
  return rom;
}

// The file of `rom` in `layout` behind `copier_header_size` zero bytes, each
// ROM byte where the decoder reads it from (GenesisFileOffset: the readers'
// test holds it to the sample builder's own SMD and MGD files).
std::string StoredAs(GenesisLayout layout, const std::string& rom,
                     uint64_t copier_header_size = 0) {
  std::string file(copier_header_size + rom.size(), '\0');
  for (uint64_t address = 0; address < rom.size(); ++address) {
    file[GenesisFileOffset(layout, copier_header_size, rom.size(), address)] = rom[address];
  }
  return file;
}

std::string WithCopierHeader(const std::string& data) { return std::string(512, '\0') + data; }

// The checksum of a cartridge: its data in SMD block order, without ROM
// addresses 0x000-0x1FF (the first 256 bytes of each half of block 0).
uint32_t CartridgeChecksum(const std::string& rom) {
  std::string smd = StoredAs(GenesisLayout::kSmd, rom);
  return ~test::CrcOver(0, smd.substr(256, 0x2000 - 256) + smd.substr(0x2100));
}

DecodedEntry Decode(DecoderRun& run, const std::string& path, DetectedKind kind,
                    int copier_header_size) {
  DetectedFormat format;
  format.kind = kind;
  format.copier_header_size = copier_header_size;
  const uint64_t size = test::FileExists(path) ? test::ReadFile(path).size() : 0;
  return run.Run(path, format, [&](FileExamination& context) {
    DecodeGenesis(context, size,
                  kind == DetectedKind::kGenesisPlain ? GenesisLayout::kBin : GenesisLayout::kSmd);
  });
}

const Cartridge kForestRunner = {
    .company = "T-50 ",
    .domestic = Padded("FOREST     RUNNER", 48),
    .overseas = Padded("FOREST RUNNER USA", 48),
};

struct ListingCase {
  const char* what;
  std::string bytes;
  DetectedKind kind;
  int copier_header_size;
  std::string first_line;  // after the prefix
  std::string second_line;
};

std::vector<ListingCase> ListingCases() {
  const std::string rom = MakeRom(512 * 1024, kForestRunner);
  const std::string forest_first = "[SGEN/04/JUE] [FOREST RUNNER USA             ]";
  const std::string forest_second =
      "[Electronic Arts     ] [ROM/RAM/J6 /%s]   [FOREST RUNNER                 ]";
  auto forest = [&](const std::string& flags) {
    std::string line = forest_second;
    return line.replace(line.find("%s"), 2, flags);
  };

  Cartridge harbor;
  harbor.company = "T-15.";
  harbor.domestic = Padded("   SKY     HARBOR", 48);
  harbor.overseas = std::string(48, ' ');
  harbor.controllers = std::string("4\0", 2);
  harbor.backup_ram = "  ";
  harbor.country = std::string("J\0\0", 3);

  Cartridge odd;
  odd.company = "XYZ12";
  odd.domestic = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijkl";
  odd.overseas = Padded(std::string("LINE\nBREAK\x1B[2J\0AFTER", 20), 48);
  odd.controllers = "J6M";
  odd.backup_ram = "ra";
  odd.country = "UE\x01";

  return {
      {"SMD with copier header", StoredAs(GenesisLayout::kSmd, rom, 512),
       DetectedKind::kGenesisInterleaved, 512, forest_first, forest("HDR/SMD")},
      {"MGD of whole 128 KiB units", StoredAs(GenesisLayout::kMgd, rom),
       DetectedKind::kGenesisInterleaved, 0, forest_first, forest("   /MGD")},
      {"BIN", rom, DetectedKind::kGenesisPlain, 0, forest_first, forest("   /BIN")},
      {"BIN with copier header, blank overseas title, short fields",
       WithCopierHeader(MakeRom(256 * 1024, harbor)), DetectedKind::kGenesisPlain, 512,
       "[SGEN/02/J  ] [ SKY HARBOR                   ]",
       "[Infogrames          ] [ROM/   /4  /HDR/BIN]   [ SKY HARBOR                   ]"},
      {"MGD of 192 KiB found by the EA/SG probe, unknown company, control bytes",
       StoredAs(GenesisLayout::kMgd, MakeRom(192 * 1024, odd)), DetectedKind::kGenesisInterleaved,
       0, "[SGEN/01/UE?] [LINE?BREAK?[2J                ]",
       "[XYZ12               ] [ROM/   /J6M/   /MGD]   [ABCDEFGHIJKLMNOPQRSTUVWXYZ0123]"},
      // A size of whole 128 KiB units decides MGD whatever the bytes hold:
      // the even bytes then come from the wrong place and read as zeros.
      {"SMD order without copier header, 1 MiB",
       StoredAs(GenesisLayout::kSmd, MakeRom(1024 * 1024, kForestRunner, false)),
       DetectedKind::kGenesisInterleaved, 0, "[SGEN/08/   ] [                              ]",
       "[T                   ] [ROM/   /   /   /MGD]   [                              ]"},
  };
}

// Images that are damaged or hold nothing: each still gets one first and one
// second line and one whole comparison record.
std::vector<ListingCase> DamagedCases() {
  const std::string rom = MakeRom(32 * 1024, kForestRunner);
  const std::string blank_first = "[SGEN/00/   ] [                              ]";
  std::string all_ff = std::string(0x100, '\xFF');
  Put(all_ff, 0, "SEG");
  std::string probe_only(0x282, '\0');
  Put(probe_only, 0x280, "EA");
  std::string mgd_probe_cut(0x82, '\0');
  Put(mgd_probe_cut, 0x80, "EA");
  const std::string ff30(30, '\xFF');
  return {
      {"BIN cut inside the domestic title", rom.substr(0, 0x130), DetectedKind::kGenesisPlain, 0,
       "[SGEN/00/   ] [FOREST RUNNE                  ]",
       "[Electronic Arts     ] [ROM/   /   /   /BIN]   [FOREST RUNNE                  ]"},
      {"SMD cut right after the probe bytes", probe_only, DetectedKind::kGenesisInterleaved, 512,
       blank_first,
       "[                    ] [ROM/   /   /HDR/SMD]   [                              ]"},
      {"EA at 0x80 but the file ends before the SG half", mgd_probe_cut,
       DetectedKind::kGenesisInterleaved, 0, blank_first,
       "[                    ] [ROM/   /   /   /SMD]   [                              ]"},
      {"every header byte 0x00", std::string(16384, '\0'), DetectedKind::kGenesisInterleaved, 0,
       blank_first,
       "[                    ] [ROM/   /   /   /SMD]   [                              ]"},
      {"every header byte 0xFF", std::string(0x100, '\0') + all_ff, DetectedKind::kGenesisPlain, 0,
       "[SGEN/00/\xFF\xFF\xFF] [" + ff30 + "]",
       "[\xFF\xFF\xFF\xFF\xFF               ] [ROM/   /\xFF\xFF\xFF/   /BIN]   [" + ff30 + "]"},
  };
}

void ExpectListed(const ListingCase& c) {
  SCOPED_TRACE(c.what);
  TempDir dir;
  DecoderRun run(dir);
  WriteFile(dir / "GAME.BIN", c.bytes);
  const std::string expected = kPrefix + c.first_line + "\n" + c.second_line + "\n";
  DecodedEntry entry = Decode(run, dir / "GAME.BIN", c.kind, c.copier_header_size);
  EXPECT_EQ(entry.screen, expected);
  // Without checksums the record carries the preset 0xFFFFFFFF.
  test::ExpectRecordedWhole(entry, 0xFFFFFFFF);
  EXPECT_EQ(run.output.family_counts[kGenesis], 1);
}

TEST(DecodeGenesis, ListsEachLayoutAndField) {
  for (const ListingCase& c : ListingCases()) ExpectListed(c);
}

TEST(DecodeGenesis, DamagedImagesKeepOneLineEach) {
  for (const ListingCase& c : DamagedCases()) ExpectListed(c);
}

TEST(DecodeGenesis, OneLineFormPrintsOnlyTheFirstLine) {
  TempDir dir;
  DecoderRun run(dir);
  run.settings.two_line = false;
  WriteFile(dir / "GAME.BIN", MakeRom(512 * 1024, kForestRunner));
  EXPECT_EQ(Decode(run, dir / "GAME.BIN", DetectedKind::kGenesisPlain, 0).screen,
            kPrefix + "[SGEN/04/JUE] [FOREST RUNNER USA             ]\n");
}

TEST(DecodeGenesis, OneCartridgeGivesOneChecksumInEveryLayout) {
  TempDir dir;
  DecoderRun run(dir);
  run.settings.want_checksum = true;
  const std::string rom = MakeRom(512 * 1024, kForestRunner);
  const uint32_t checksum = CartridgeChecksum(rom);
  WriteFile(dir / "GAME.SMD", StoredAs(GenesisLayout::kSmd, rom, 512));
  WriteFile(dir / "GAME.MGD", StoredAs(GenesisLayout::kMgd, rom));
  WriteFile(dir / "GAME.BIN", rom);
  const std::string first_line = kPrefix + "[SGEN/04/JUE] [FOREST RUNNER USA             ]\n";

  DecodedEntry smd = Decode(run, dir / "GAME.SMD", DetectedKind::kGenesisInterleaved, 512);
  EXPECT_EQ(smd.screen, first_line + "[Electronic Arts     ] [ROM/RAM/J6 /HDR/SMD]   [" +
                            ChecksumThirdField(checksum) + "]\n");
  EXPECT_EQ(smd.comparison, ComparisonRecordBytes(0, 162, checksum));

  // On a database hit the record's title takes the checksum's place.
  test::OpenDatabase(run.settings, dir / "GAMES.DB",
                     {{checksum, kGenesis, "FOREST RUNNER (EUROPE)"}});
  DecodedEntry mgd = Decode(run, dir / "GAME.MGD", DetectedKind::kGenesisInterleaved, 0);
  DecodedEntry bin = Decode(run, dir / "GAME.BIN", DetectedKind::kGenesisPlain, 0);
  EXPECT_EQ(
      mgd.screen,
      first_line +
          "[Electronic Arts     ] [ROM/RAM/J6 /   /MGD]   [FOREST RUNNER (EUROPE)        ]\n");
  EXPECT_EQ(
      bin.screen,
      first_line +
          "[Electronic Arts     ] [ROM/RAM/J6 /   /BIN]   [FOREST RUNNER (EUROPE)        ]\n");
  EXPECT_EQ(mgd.comparison, ComparisonRecordBytes(162, 324, checksum));
  EXPECT_EQ(bin.comparison, ComparisonRecordBytes(324, 486, checksum));
  // A hit on a decoded family is not counted a second time.
  EXPECT_EQ(run.output.family_counts[kGenesis], 3);
}

TEST(DecodeGenesis, NumberedPartsAddToTheSizeAndTheSmdChecksum) {
  TempDir dir;
  DecoderRun run(dir);
  run.settings.want_checksum = true;
  const std::string rom = MakeRom(640 * 1024, kForestRunner);
  const std::string smd = StoredAs(GenesisLayout::kSmd, rom);
  // Part 1 keeps the copier header; the further parts are bare blocks.
  WriteFile(dir / "GAME.1", std::string(512, '\0') + smd.substr(0, 256 * 1024));
  WriteFile(dir / "GAME.2", smd.substr(256 * 1024, 256 * 1024));
  WriteFile(dir / "GAME.3", smd.substr(512 * 1024));
  WriteFile(dir / "GAME.5", smd);  // beyond the missing GAME.4

  DecodedEntry entry = Decode(run, dir / "GAME.1", DetectedKind::kGenesisInterleaved, 512);
  EXPECT_EQ(entry.screen.substr(kPrefix.size(), 13), "[SGEN/05/JUE]") << entry.screen;
  EXPECT_NE(entry.screen.find(test::ChecksumField(CartridgeChecksum(rom))), std::string::npos)
      << entry.screen;

  // A later part by itself forms no series.
  DecodedEntry alone = Decode(run, dir / "GAME.2", DetectedKind::kGenesisInterleaved, 0);
  EXPECT_EQ(alone.screen.substr(kPrefix.size(), 9), "[SGEN/02/") << alone.screen;
}

TEST(DecodeGenesis, LetteredPartsKeepTheCaseOfTheirLetter) {
  TempDir dir;
  DecoderRun run(dir);
  run.settings.want_checksum = true;
  const std::string rom = MakeRom(256 * 1024, kForestRunner);
  WriteFile(dir / "forest.a/namea.bin", rom);
  WriteFile(dir / "forest.a/nameb.bin", std::string(256 * 1024, 'x'));
  WriteFile(dir / "forest.a/namec.bin", std::string(128 * 1024, 'x'));
  WriteFile(dir / "forest.a/nameB.bin", std::string(512 * 1024, 'x'));

  DecodedEntry entry = Decode(run, dir / "forest.a/namea.bin", DetectedKind::kGenesisPlain, 0);
  EXPECT_EQ(entry.screen.substr(kPrefix.size(), 13), "[SGEN/05/JUE]") << entry.screen;
  // Parts of a BIN image are measured, not checksummed.
  EXPECT_NE(entry.screen.find(test::ChecksumField(CartridgeChecksum(rom))), std::string::npos)
      << entry.screen;

  // The dot of a folder's name does not make a series.
  WriteFile(dir / "gamea.x/rom", rom);
  WriteFile(dir / "gameb.x/rom", rom);
  DecodedEntry folder = Decode(run, dir / "gamea.x/rom", DetectedKind::kGenesisPlain, 0);
  EXPECT_EQ(folder.screen.substr(kPrefix.size(), 13), "[SGEN/02/JUE]") << folder.screen;
}

}  // namespace
}  // namespace vorn

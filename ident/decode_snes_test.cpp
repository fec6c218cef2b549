/*
 * Runs the Super Nintendo decoder on images made of filler data with a header block written in,
 * and compares the listed lines, the comparison records and the checksums with expected values.
 * SnesImage builds the file, Snes states by hand what detection would have found, and DecodeFile
 * joins the two with a file size. The block position must therefore be the same in both calls.
 * Split images are tested by writing several files to one folder and decoding the first. Their
 * expected checksums are put together here from slices of the parts, in the order the decoder has
 * to read them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ident/decoders.h"
#include "ident/snes_tables.h"
#include "tests/support/decoder_run.h"
#include "tests/support/listing_fixtures.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::ChecksumThirdField;
using test::ComparisonRecordBytes;
using test::CrcOver;
using test::DecodedEntry;
using test::DecoderRun;
using test::kPrefix;
using test::PlainSecondLine;
using test::RomData;
using test::Spaces;
using test::TempDir;
using test::WithCrLf;
using test::WriteFile;

// The cases fill this by position, so the order of the members matters. The defaults list as ROM
// without RAM or chip, country JAP and licensee "ID # 0 - Invalid".
struct SnesFields {
  std::string title;  // up to 21 bytes, zero bytes included
  uint8_t rom_type = 0;
  uint8_t country = 0;
  uint8_t licensee = 0;
  // Must be two characters. It is written into every image but read by the decoder only when the
  // licensee byte is 0x33.
  std::string maker = "00";  // the extended header's maker code
};

// An image of `size` bytes whose header block lies at `block`; the first
// bytes are replaced by `head` (a copier header's marks, say).
std::string SnesImage(size_t size, uint32_t block, const SnesFields& fields,
                      const std::string& head = "", unsigned seed = 0) {
  // Parts of a split image get different seeds, so that a part read twice or in the wrong order
  // changes the checksum.
  std::string image = RomData(size, seed);
  std::string block_bytes(0x20, '\0');
  block_bytes.replace(0, fields.title.size(), fields.title);
  // Blanks fill the title field up to its 21 bytes. A longer title is not allowed, since the
  // unsigned difference would wrap round.
  block_bytes.replace(fields.title.size(), 21 - fields.title.size(),
                      std::string(21 - fields.title.size(), ' '));
  block_bytes[0x16] = static_cast<char>(fields.rom_type);
  block_bytes[0x19] = static_cast<char>(fields.country);
  block_bytes[0x1A] = static_cast<char>(fields.licensee);
  // The whole block must lie inside the image, or the replacement would lengthen the string. The
  // image of 0x7FE0 bytes just holds it: 0x7FC0 + 0x20 = 0x7FE0.
  image.replace(block, 0x20, block_bytes);
  image.replace(block - 0x10, 2, fields.maker);
  // Written last, over the filler; it must end before the maker code at block - 0x10 to leave the
  // header fields alone.
  image.replace(0, head.size(), head);
  return image;
}

// The block is a position in the file, copier header included: 0x7FC0 becomes 0x81C0 behind 512
// bytes, and 0xFFC0 becomes 0x101C0.
DetectedFormat Snes(int copier_header_size, uint32_t block) {
  DetectedFormat format;
  format.kind = DetectedKind::kSnes;
  format.copier_header_size = copier_header_size;
  format.snes_header_offset = block;
  return format;
}

// The size is handed over separately from the file, so a test can report a length that the file no
// longer has.
DecodedEntry DecodeFile(DecoderRun& run, const std::string& path, const DetectedFormat& format,
                        uint64_t size) {
  return run.Run(path, format, [&](FileExamination& context) { DecodeSnes(context, size); });
}

struct LineCase {
  const char* name;
  size_t size;
  int copier_header_size;
  uint32_t block;
  SnesFields fields;
  std::string head;  // the image's first bytes
  std::string first;
  std::string second;
};

TEST(DecodeSnes, ListsHeaderFieldsOnBothLines) {
  // Filler in the first 16 bytes could look like a copier's mark; zeros there lead to SMC.
  const std::string copier_zeros(512, '\0');
  // Megabits are whole ones without the copier header: (1049088 - 512) / 131072 = 8, while 98304 /
  // 131072 gives 00. A size of 32868 leaves 100 when divided by 1024, so the format is judged from
  // the first bytes even though there is no copier header, and the marks AA BB 04 at offset 8 give
  // SWC.
  const std::vector<LineCase> cases = {
      {"LoROM without copier header, a whole number of KiB: MGD",
       1048576,
       0,
       0x7FC0,
       {"SUPER TEST GAME", 0x02, 1, 0x01},
       "",
       "[SNES/08/USA] [SUPER TEST GAME               ]",
       PlainSecondLine("Nintendo            ", "ROM/SRM/   /   /MGD")},
      {"the same behind a copier header of zero bytes: HDR and SMC; maker code A4",
       1049088,
       512,
       0x81C0,
       {"SUPER TEST GAME", 0x14, 11, 0x33, "A4"},
       copier_zeros,
       "[SNES/08/HK ] [SUPER TEST GAME               ]",
       PlainSecondLine("Konami              ", "ROM/SRM/SFX/HDR/SMC")},
      {"HiROM of 96 KiB; title ends at a zero byte; unnamed one-digit type",
       98304,
       0,
       0xFFC0,
       {std::string("ABCDE\0XYZ", 9), 0x06, 14, 0xFF},
       "",
       "[SNES/00/XXX] [ABCDE                         ]",
       PlainSecondLine("Invalid             ", "UNK/6/   /   /MGD")},
      {"headerless, not a whole number of KiB: format from its bytes; control byte in title",
       32868,
       0,
       0x7FC0,
       {"ABCDEFGHIJKLMNOPQRS\aU", 0x80, 13, 0x04},
       std::string(8, '\0') + "\xAA\xBB\x04",
       "[SNES/00/KOR] [ABCDEFGHIJKLMNOPQRS?U         ]",
       PlainSecondLine("ID # 4              ", "UNK/128/   /   /SWC")},
      {"two-digit unnamed type; country 9",
       131072 + 512,
       512,
       0x101C0,
       {"GAME", 0x42, 9, 0x84},
       copier_zeros,
       "[SNES/01/GER] [GAME                          ]",
       PlainSecondLine("KOEI                ", "UNK/66/   /HDR/SMC")},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "GAME.SMC", SnesImage(c.size, c.block, c.fields, c.head));
    DecoderRun run(dir);
    DecodedEntry entry =
        DecodeFile(run, dir / "GAME.SMC", Snes(c.copier_header_size, c.block), c.size);
    EXPECT_EQ(entry.screen, kPrefix + c.first + "\n" + c.second);
    EXPECT_EQ(entry.listing, WithCrLf(entry.screen));
    EXPECT_EQ(run.output.family_counts[kSuperNintendo], 1);
  }
}

// The file size of 0x8000 + 512 is no whole number of KiB, which keeps CopierFormat from answering
// MGD before it looks at the marks.
TEST(DecodeSnes, CopierFormatComesFromTheCopierHeaderMarks) {
  struct FormatCase {
    std::string head;
    const char* format;
  };
  // Builds the 16 bytes that CopierFormat reads, all zero but for the given ones.
  auto at = [](size_t position, const std::string& bytes) {
    std::string head(16, '\0');
    head.replace(position, bytes.size(), bytes);
    return head;
  };
  // Carries the marks of both FIG and GD3; byte 4 is tested before byte 15, so FIG must win.
  std::string fig = at(15, "3");
  fig[4] = 1;
  // AA and BB may each be missing before the 04. In AA 00 04 the search stops at the 00 in byte 9,
  // so the 04 behind it is not seen and the result is SMC.
  const std::vector<FormatCase> cases = {
      {at(8, "\xAA\xBB\x04"), "SWC"},
      {at(8, "\x04"), "SWC"},
      {at(8, "\xAA\x04"), "SWC"},
      {at(8, "\xBB\x04"), "SWC"},
      {at(8, "\xAA\xBB\x05"), "SMC"},
      {at(8, std::string("\xAA\x00\x04", 3)), "SMC"},
      {fig, "FIG"},
      {at(15, "3"), "GD3"},
      {at(0, ""), "SMC"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.format);
    TempDir dir;
    // Zeros up to the full 512 bytes.
    std::string head = c.head + std::string(512 - 16, '\0');
    WriteFile(dir / "GAME.SMC", SnesImage(0x8000 + 512, 0x81C0, {"GAME"}, head));
    DecoderRun run(dir);
    DecodedEntry entry = DecodeFile(run, dir / "GAME.SMC", Snes(512, 0x81C0), 0x8000 + 512);
    // The text after the first line end is the second line alone.
    EXPECT_EQ(entry.screen.substr(entry.screen.find('\n') + 1),
              PlainSecondLine("ID # 0 - Invalid    ", std::string("ROM/   /   /HDR/") + c.format));
  }
}

TEST(DecodeSnes, LicenseeByteOrMakerCode) {
  struct LicenseeCase {
    uint8_t licensee;
    std::string maker;
    const char* name;
  };
  // The expected codes fit 16 times the first character's value plus the second's, with letters
  // counting on from A = 10: ZZ gives 35 * 16 + 35 = 595. A blank lies 16 below the digit 0, so
  // two blanks give -16 * 16 - 16 = -272, and LicenseeName must check for codes below zero before
  // it indexes the table. With any other licensee byte than 0x33 the maker code "01" has to be
  // ignored.
  const std::vector<LicenseeCase> cases = {
      {0x33, "01", "Nintendo"},
      {0x33, "33", "Saurus/Rumic"},  // reachable only through the maker code
      {0x33, "ZZ", "ID # 595"},      // outside the table: the code in decimal
      {0x33, "  ", "ID # -272"},
      {0x33, "\xFF\xFF", "ID # 3400"},
      {0x0B, "01", "Coconuts"},
      {0x0C, "01", "Coconuts"},
      {0xC8, "01", "KOEI"},
      {0xFD, "01", "ID # 253"},
      {0x00, "01", "ID # 0 - Invalid"},
      {0xF3, "01", "BeamSoftware/Extreme"},
  };
  for (const LicenseeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    SnesFields fields{"GAME", 0x00, 1, c.licensee, c.maker};
    WriteFile(dir / "GAME.SFC", SnesImage(0x8000, 0x7FC0, fields));
    DecoderRun run(dir);
    DecodedEntry entry = DecodeFile(run, dir / "GAME.SFC", Snes(0, 0x7FC0), 0x8000);
    EXPECT_EQ(entry.screen.substr(entry.screen.find('\n') + 1),
              PlainSecondLine(test::Padded(c.name, 20), "ROM/   /   /   /MGD"));
  }
}

TEST(SnesTables, CodesWithoutAPublisherShowTheirOwnNumber) {
  int unnamed = 0;
  for (size_t code = 0; code < kSnesLicensees.size(); ++code) {
    // The maker field on the second line is 20 columns wide.
    EXPECT_LE(kSnesLicensees[code].size(), 20u) << code;
    // Code 0 is left out because its text, "ID # 0 - Invalid", starts the same way but goes on
    // after the number.
    if (code != 0 && kSnesLicensees[code].starts_with("ID # ")) {
      EXPECT_EQ(kSnesLicensees[code], "ID # " + std::to_string(code));
      ++unnamed;
    }
  }
  // Naming a publisher for one of these codes, or taking a name away, changes this count.
  EXPECT_EQ(unnamed, 71);
  EXPECT_EQ(SnesCountryText(11), "HK ");
  EXPECT_EQ(SnesCountryText(13), "KOR");
  EXPECT_EQ(SnesCountryText(14), "XXX");
  // Codes past the named countries must give the three-letter filler too, up to the largest byte.
  EXPECT_EQ(SnesCountryText(255), "XXX");
  // The text ends in a slash because DecodeSnes puts HDR or three blanks straight after it.
  EXPECT_EQ(SnesChipText(0xF6).value_or(""), "ROM/   /DS2/");
  // No value here is what makes ChipText fall back to UNK and the decimal number.
  EXPECT_FALSE(SnesChipText(0x12).has_value());
  EXPECT_FALSE(SnesChipText(0xE2).has_value());
}

// The checksum of a LoROM file as the scanner defines it: the ROM data behind
// the copier header, leaving out the header block and the 64 bytes before it.
uint32_t LoRomRegister(uint32_t reg, const std::string& file, size_t copier, uint32_t block) {
  // For a block at 0x81C0 the gap runs from 0x8180 up to 0x8200: 64 bytes before the block and 64
  // from its start. The register comes back without the final complement, so that further parts
  // can be added to it.
  size_t window = block - 64;
  reg = CrcOver(reg, std::string_view(file).substr(copier, window - copier));
  return CrcOver(reg, std::string_view(file).substr(window + 128));
}

// The parts are read one after another, each whole, and only the first has a header block to leave
// out.
TEST(DecodeSnes, LoRomSplitImageIsTotalledAndChecksummedPartByPart) {
  TempDir dir;
  // Parts with and without a copier header; GAME.5 lies beyond the gap at GAME.4.
  const std::string part1 =
      SnesImage(0x10000 + 512, 0x81C0, {"SPLIT GAME", 0x01, 1, 0x01}, std::string(512, '\0'), 1);
  const std::string part2 = std::string(512, '\0') + RomData(0x10000, 2);
  const std::string part3 = RomData(0x8000, 3);
  WriteFile(dir / "GAME.1", part1);
  WriteFile(dir / "GAME.2", part2);
  WriteFile(dir / "GAME.3", part3);
  // Two megabits in size, so the total would show 03 instead of 01 if the search went on past the
  // gap.
  WriteFile(dir / "GAME.5", RomData(0x40000, 5));

  uint32_t reg = LoRomRegister(0, part1, 512, 0x81C0);
  // The second part's own copier header stays out of the checksum, although the megabit total
  // takes off just the first part's 512 bytes.
  reg = CrcOver(reg, std::string_view(part2).substr(512));
  // The complement comes once, after the last part.
  const uint32_t checksum = ~CrcOver(reg, part3);

  DecoderRun run(dir);
  run.settings.want_checksum = true;
  // Just the first part's size is passed; the decoder finds and adds the others.
  DecodedEntry entry = DecodeFile(run, dir / "GAME.1", Snes(512, 0x81C0), part1.size());
  // (65536 + 512 + 65536 + 512 + 32768 - 512) / 131072 = 1 megabit
  EXPECT_EQ(entry.screen, kPrefix + "[SNES/01/USA] [SPLIT GAME                    ]\n" +
                              "[Nintendo            ] [ROM/RAM/   /HDR/SMC]   [" +
                              ChecksumThirdField(checksum) + "]\n");
  test::ExpectRecordedWhole(entry, checksum);
}

// Unlike the LoROM case, the parts are not finished one by one: the reading goes through both
// parts for the odd blocks and then again for the even ones.
TEST(DecodeSnes, HiRomSplitImageIsChecksummedInOneGoOverAllParts) {
  TempDir dir;
  const std::string part_a = SnesImage(0x10000, 0xFFC0, {"HIROM GAME", 0x00, 0, 0x01}, "", 1);
  const std::string part_b = RomData(0x10000, 2);
  WriteFile(dir / "SF8GAMEA.048", part_a);
  WriteFile(dir / "SF8GAMEB.048", part_b);

  // Odd 32 KiB blocks of every part, then the even ones; the 128 bytes ending
  // the first block read (the header block and the 64 bytes before it) are
  // left out.
  std::string_view a(part_a), b(part_b);
  // The block at 0xFFC0 less 64 is 0xFF80, which lies 0x7F80 into the block that starts at 0x8000.
  uint32_t reg = CrcOver(0, a.substr(0x8000, 0x7F80));
  reg = CrcOver(reg, b.substr(0x8000));
  reg = CrcOver(reg, a.substr(0, 0x8000));
  const uint32_t checksum = ~CrcOver(reg, b.substr(0, 0x8000));

  DecoderRun run(dir);
  run.settings.want_checksum = true;
  run.settings.two_line = false;
  DecodedEntry entry = DecodeFile(run, dir / "SF8GAMEA.048", Snes(0, 0xFFC0), part_a.size());
  // One line only, but the comparison record is still written whole.
  EXPECT_EQ(entry.screen, kPrefix + "[SNES/01/JAP] [HIROM GAME                    ]\n");
  // The record spans the one line that was listed, from 0 to the listing's length.
  EXPECT_EQ(entry.comparison,
            ComparisonRecordBytes(0, static_cast<uint32_t>(entry.listing.size()), checksum));
  EXPECT_EQ(run.last_checksum, checksum);
}

// Each file is exactly one megabit, so the megabits shown are the number of parts that were found.
TEST(DecodeSnes, SplitSeriesIsFoundByTheFileNameOnly) {
  struct SeriesCase {
    std::vector<std::string> files;  // the first is scanned
    const char* megabits;
  };
  const std::vector<SeriesCase> cases = {
      {{"GAME.1", "GAME.2", "GAME.3", "GAME.5"}, "03"},
      {{"gamea.bin", "gameb.bin", "GAMEC.bin"}, "02"},  // the letter keeps its case
      {{"ROMA.X/GAME", "ROMB.X/GAME"}, "01"},           // the dot is in a folder name
      {{"DISK.1/GAMEA", "DISK.1/GAMEB"}, "01"},         // no dot in the file name
      {{"GAMEA.1", "GAMEA.2", "GAMEB.1"}, "02"},        // ".1" comes before the letter
  };
  for (const SeriesCase& c : cases) {
    SCOPED_TRACE(c.files[0]);
    TempDir dir;
    for (size_t i = 0; i < c.files.size(); ++i) {
      WriteFile(dir / c.files[i],
                SnesImage(131072, 0x7FC0, {"PARTS"}, "", static_cast<unsigned>(i)));
    }
    DecoderRun run(dir);
    // The size given is that of a single file; whatever goes beyond 01 comes from the further
    // parts.
    DecodedEntry entry = DecodeFile(run, dir / c.files[0], Snes(0, 0x7FC0), 131072);
    EXPECT_EQ(entry.screen.substr(0, entry.screen.find('\n')),
              kPrefix + "[SNES/" + c.megabits + "/JAP] [PARTS" + Spaces(25) + "]");
  }
}

TEST(DecodeSnes, OddImagesStayOneLineEachWithWholeRecords) {
  struct OddCase {
    const char* name;
    std::string file;
    uint64_t size;  // as the directory reported it
    uint32_t block;
    std::string first;
    std::string second;
  };
  const std::string ff(21, '\xFF');
  // Bytes that the file lacks are read as zero. The image cut at 0x7FC5 keeps five letters of its
  // title, and its country, type and licensee fall back to 0. It still lists as MGD because the
  // reported size, 0x8000, is a whole number of KiB, whereas the one of 0x7FE0 bytes is not and
  // gets SMC from its zero marks.
  const std::vector<OddCase> cases = {
      {"every header byte 0x00", std::string(0x10000, '\0'), 0x10000, 0x7FC0,
       "[SNES/00/JAP] [" + Spaces(30) + "]",
       PlainSecondLine("ID # 0 - Invalid    ", "ROM/   /   /   /MGD")},
      {"every header byte 0xFF", std::string(0x10000, '\xFF'), 0x10000, 0xFFC0,
       "[SNES/00/XXX] [" + ff + Spaces(9) + "]",
       PlainSecondLine("Invalid             ", "UNK/255/   /   /MGD")},
      {"cut right after the checksum pair",
       SnesImage(0x7FE0, 0x7FC0, {"CUT", 0x01, 1, 0x01}, std::string(16, '\0')), 0x7FE0, 0x7FC0,
       "[SNES/00/USA] [CUT" + Spaces(27) + "]",
       PlainSecondLine("Nintendo            ", "ROM/RAM/   /   /SMC")},
      {"cut inside the title after detection",
       SnesImage(0x8000, 0x7FC0, {"SUPER GAME", 0x01, 1, 0x01}).substr(0, 0x7FC5), 0x8000, 0x7FC0,
       "[SNES/00/JAP] [SUPER" + Spaces(25) + "]",
       PlainSecondLine("ID # 0 - Invalid    ", "ROM/   /   /   /MGD")},
  };
  for (const OddCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "ODD.SMC", c.file);
    DecoderRun run(dir);
    run.settings.want_checksum = true;
    DecodedEntry entry = DecodeFile(run, dir / "ODD.SMC", Snes(0, c.block), c.size);
    std::string second = c.second;
    // The first run of 30 blanks is the checksum field, since the maker field before it has only
    // 20 columns. The checksum is taken from the run, so these cases fix the layout and the
    // record, not the value.
    second.replace(second.find(Spaces(30)), 30, ChecksumThirdField(run.last_checksum));
    EXPECT_EQ(entry.screen, kPrefix + c.first + "\n" + second);
    test::ExpectRecordedWhole(entry, run.last_checksum);
  }
}

}  // namespace
}  // namespace vorn

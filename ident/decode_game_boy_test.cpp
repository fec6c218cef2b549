/*
 * Builds cartridge images in memory, writes them to a temporary folder and compares the two
 * printed lines with texts spelled out by hand. Most tests set the detected format themselves and
 * call DecodeGameBoy directly, so that a copier header size and a file size can be tried without
 * the detector's say; the makebin test goes through DetectFormat and DecodeDetected instead. A
 * DecoderRun carries the settings, the family counts and the last checksum from one decoded file
 * to the next, which the checksum test relies on for its record positions. Two further tests read
 * the memory text and licensee tables without an image.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ident/decoders.h"
#include "ident/detect_format.h"
#include "ident/game_boy_tables.h"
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

// The cases fill this by position: title, type, size code, destination, licensee, new licensee.
// Values left out stay zero, and a new licensee code of two zero bytes stands for a header that
// has none.
struct GameBoyFields {
  std::string title;  // up to 16 bytes, zero bytes included
  uint8_t cartridge_type = 0;
  uint8_t rom_size = 0;
  uint8_t destination = 0;
  uint8_t licensee = 0;
  std::string new_licensee = std::string(2, '\0');  // 0x144, two characters
};

// An image of `size` bytes with the entry point and the first logo bytes and
// the cartridge header behind `copier` bytes of copier header.
std::string GameBoyImage(size_t size, size_t copier, const GameBoyFields& fields,
                         unsigned seed = 0) {
  // The size must be at least copier + 0x400 bytes, since blanking a shorter image would lengthen
  // it. Blanking comes before the header is written, or it would erase the header again.
  std::string image = RomData(size, seed);
  // The copier header and the first KiB (vectors and code) are blank.
  image.replace(0, copier + 0x400, std::string(copier + 0x400, '\0'));
  // The length is given because the bytes begin with a zero, at which a plain C string would end.
  image.replace(copier + 0x100, 6, std::string("\x00\xC3\x50\x01\xCE\xED", 6));
  std::string header(0x18, '\0');
  // A title longer than 16 bytes would make the padding length wrap around, and the string
  // constructor would throw.
  header.replace(0, 16, fields.title + std::string(16 - fields.title.size(), '\0'));
  // The header string begins at ROM address 0x134, so an address less 0x134 is its index: 0x147 is
  // index 0x13.
  header[0x147 - 0x134] = static_cast<char>(fields.cartridge_type);
  header[0x148 - 0x134] = static_cast<char>(fields.rom_size);
  header[0x14A - 0x134] = static_cast<char>(fields.destination);
  header[0x14B - 0x134] = static_cast<char>(fields.licensee);
  // The code must have exactly two characters: any other length would shift the type, size,
  // destination and licensee bytes already set behind it.
  header.replace(0x144 - 0x134, 2, fields.new_licensee);
  image.replace(copier + 0x134, header.size(), header);
  return image;
}

// Stands in for the detector's answer: the decoder adds this copier header size to ROM addresses
// to find the header in the file.
DetectedFormat GameBoy(int copier_header_size) {
  DetectedFormat format;
  format.kind = DetectedKind::kGameBoy;
  format.copier_header_size = copier_header_size;
  return format;
}

// The copier header size and the file size are passed separately because the decoder uses them
// apart: the first locates the header, the second alone decides the HDR mark. A file of 20000
// bytes with no copier header is thus still marked.
DecodedEntry DecodeFile(DecoderRun& run, const std::string& path, int copier, uint64_t size) {
  return run.Run(path, GameBoy(copier),
                 [&](FileExamination& context) { DecodeGameBoy(context, size); });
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
  // The country character is (destination + 0x30) & 0xFF. Destination 2 gives 0x32, the digit 2;
  // 0x4F gives 0x7F, a control character shown as a question mark; 0xD0 gives 0, which leaves only
  // the two spaces. For the mark, 131072 + 512 leaves 512 over whole units of 32768 and gets HDR.
  // Titles are padded to 30 columns, so 11 characters need 19 spaces.
  const std::vector<LineCase> cases = {
      {"128 KiB, no copier header", GameBoyImage(131072, 0, {"POCKET TEST", 3, 2, 0, 0x01}), 131072,
       0, "[GB  /08/JAP] [POCKET TEST" + Spaces(19) + "]",
       PlainSecondLine("Nintendo            ", "ROM/MB1/RAM/BAT/   ")},
      {"copier header; 16-character title; 21-character licensee cut to 20",
       GameBoyImage(131072 + 512, 512, {"ABCDEFGHIJKLMNOP", 4, 4, 1, 0xAC}), 131072 + 512, 512,
       "[GB  /32/USA] [ABCDEFGHIJKLMNOP" + Spaces(14) + "]",
       PlainSecondLine("ToeiAnimation/Shouei", "ROM/MB2/-4-/-4-/HDR")},
      {"title ends at a zero byte; type 7; size code 9; destination 2; licensee 0",
       GameBoyImage(32768, 0, {std::string("ABCDE\0GH", 8), 7, 9, 2, 0x00}), 32768, 0,
       "[GB  /00/2  ] [ABCDE" + Spaces(25) + "]",
       PlainSecondLine("Code=02 00          ", "   /   /   /   /   ")},
      {"type and size code above 0x7F without texts; destination 0xD0; control bytes in the title",
       GameBoyImage(65536, 0, {"\x1B[2J\n", 0x80, 0x80, 0xD0, 0x33, "01"}), 65536, 0,
       "[GB  /00/  ] [?[2J?" + Spaces(25) + "]",
       PlainSecondLine("Nintendo            ", "   /   /   /   /   ")},
      {"shorter than 32 KiB is marked; unnamed licensee with destination 1",
       GameBoyImage(20000, 0, {"SMALL", 1, 0, 1, 0xC1}), 20000, 0,
       "[GB  /02/USA] [SMALL" + Spaces(25) + "]",
       PlainSecondLine("Code=01 C1          ", "ROM/MB1/   /   /HDR")},
      {"destination giving a control character; licensee above the table",
       GameBoyImage(32768, 0, {"DEST", 6, 1, 0x4F, 0xEF}), 32768, 0,
       "[GB  /04/?  ] [DEST" + Spaces(26) + "]",
       PlainSecondLine("Code=4F EF          ", "ROM/MB2/   /BAT/   ")},
      {"the last licensee of the table", GameBoyImage(32768, 0, {"LAST", 5, 3, 0, 0xEE}), 32768, 0,
       "[GB  /16/JAP] [LAST" + Spaces(26) + "]",
       PlainSecondLine("IGS                 ", "ROM/MB2/   /   /   ")},
  };
  // A new folder and a new run for each case keep the family count at exactly one.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "GAME.GB", c.file);
    DecoderRun run(dir);
    DecodedEntry entry = DecodeFile(run, dir / "GAME.GB", c.copier, c.size);
    EXPECT_EQ(entry.screen, kPrefix + c.first + "\n" + c.second);
    // The listing file gets the same text as the screen, only with CR LF line ends.
    EXPECT_EQ(entry.listing, WithCrLf(entry.screen));
    EXPECT_EQ(run.output.family_counts[kGameBoy], 1);
  }
}

// The cartridge types of the later controllers, the sizes up to 8 MiB and the
// new licensee code, as the listing shows them.
TEST(DecodeGameBoy, LaterCartridgesAndTheNewLicenseeCode) {
  struct LaterCase {
    const char* name;
    size_t size;
    GameBoyFields fields;
    std::string first;  // after the prefix
    std::string second;
  };
  const size_t mib = 1024 * 1024;
  // Licensee 0x33 sends the decoder to the two characters, whose expected values follow from high
  // * 16 + low with letters counting from 10. A4 is 0xA4, and 33 is 0x33 again, which is looked up
  // as a name and not followed a second time. ZZ is 35 * 16 + 35 = 0x253, beyond the one-byte
  // table, so the number is printed. Two zero bytes give -48 * 16 - 48 = -816, printed as unsigned
  // FFFFFCD0. The sizes are whole multiples of 32768, so the copier mark stays blank.
  const std::vector<LaterCase> cases = {
      {"1 MiB, MBC5 with RAM and battery, new licensee A4",
       1 * mib,
       {"LATER", 0x1B, 5, 1, 0x33, "A4"},
       "[GB  /64/USA] [LATER" + Spaces(25) + "]",
       PlainSecondLine("Konami              ", "ROM/MB5/RAM/BAT/   ")},
      // Three-digit bank counts widen the group by one column.
      {"2 MiB, MBC3 with clock and battery, new licensee 01",
       2 * mib,
       {"CLOCK", 0x0F, 6, 0, 0x33, "01"},
       "[GB  /128/JAP] [CLOCK" + Spaces(25) + "]",
       PlainSecondLine("Nintendo            ", "ROM/MB3/   /BAT/   ")},
      {"4 MiB, MBC5 rumble",
       4 * mib,
       {"RUMBLE", 0x1C, 7, 1, 0x01},
       "[GB  /256/USA] [RUMBLE" + Spaces(24) + "]",
       PlainSecondLine("Nintendo            ", "ROM/MB5/   /   /   ")},
      {"8 MiB, MBC5 rumble with RAM and battery, new licensee 33",
       8 * mib,
       {"LARGEST", 0x1E, 8, 1, 0x33, "33"},
       "[GB  /512/USA] [LARGEST" + Spaces(23) + "]",
       PlainSecondLine("Nintendo            ", "ROM/MB5/RAM/BAT/   ")},
      {"size code 0x52, MBC1 multi-game",
       32768,
       {"SEVENTY-TWO", 0x03, 0x52, 1, 0x33, "08"},
       "[GB  /72/USA] [SEVENTY-TWO" + Spaces(19) + "]",
       PlainSecondLine("Capcom              ", "ROM/MB1/RAM/BAT/   ")},
      {"size code 0x53, camera",
       32768,
       {"CAMERA", 0xFC, 0x53, 0, 0x33, "A4"},
       "[GB  /80/JAP] [CAMERA" + Spaces(24) + "]",
       PlainSecondLine("Konami              ", "ROM/CAM/RAM/BAT/   ")},
      {"size code 0x54, HuC-3",
       32768,
       {"HUC", 0xFE, 0x54, 0, 0x33, "18"},
       "[GB  /96/JAP] [HUC" + Spaces(27) + "]",
       PlainSecondLine("Hudson Soft         ", "ROM/HC3/RAM/BAT/   ")},
      {"size code 9 has no count",
       32768,
       {"NINE", 0x22, 9, 0, 0x33, "0A"},
       "[GB  /00/JAP] [NINE" + Spaces(26) + "]",
       PlainSecondLine("Jaleco              ", "ROM/MB7/RAM/BAT/   ")},
      {"size code 0x55",
       32768,
       {"FIFTY-FIVE", 0xFD, 0x55, 0, 0x01},
       "[GB  /00/JAP] [FIFTY-FIVE" + Spaces(20) + "]",
       PlainSecondLine("Nintendo            ", "ROM/TA5/   /   /   ")},
      // A new licensee code that names no entry is shown with the destination.
      {"new licensee code with no name",
       32768,
       {"NONAME", 0x20, 0, 1, 0x33, "02"},
       "[GB  /02/USA] [NONAME" + Spaces(24) + "]",
       PlainSecondLine("Code=01 02          ", "ROM/MB6/   /   /   ")},
      {"new licensee code beyond one byte",
       32768,
       {"WIDE", 0x0B, 0, 1, 0x33, "ZZ"},
       "[GB  /02/USA] [WIDE" + Spaces(26) + "]",
       PlainSecondLine("Code=01 253         ", "ROM/MM1/   /   /   ")},
      {"new licensee code missing",
       32768,
       {"ZERO", 0x08, 0, 0, 0x33},
       "[GB  /02/JAP] [ZERO" + Spaces(26) + "]",
       PlainSecondLine("Code=00 FFFFFCD0    ", "ROM/   /RAM/   /   ")},
  };
  for (const LaterCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "GAME.GB", GameBoyImage(c.size, 0, c.fields));
    DecoderRun run(dir);
    DecodedEntry entry = DecodeFile(run, dir / "GAME.GB", 0, c.size);
    EXPECT_EQ(entry.screen, kPrefix + c.first + "\n" + c.second);
  }
}

// Every cartridge type has its memory text; the types without one keep the
// blank fields.
TEST(GameBoyTables, MemoryTextOfEveryType) {
  // Keep this list in ascending order of type, as the loop below walks it with one cursor.
  const std::vector<std::pair<uint8_t, std::string>> texts = {
      {0x00, "ROM/   /   /   /"}, {0x01, "ROM/MB1/   /   /"}, {0x02, "ROM/MB1/RAM/   /"},
      {0x03, "ROM/MB1/RAM/BAT/"}, {0x04, "ROM/MB2/-4-/-4-/"}, {0x05, "ROM/MB2/   /   /"},
      {0x06, "ROM/MB2/   /BAT/"}, {0x08, "ROM/   /RAM/   /"}, {0x09, "ROM/   /RAM/BAT/"},
      {0x0B, "ROM/MM1/   /   /"}, {0x0C, "ROM/MM1/RAM/   /"}, {0x0D, "ROM/MM1/RAM/BAT/"},
      {0x0F, "ROM/MB3/   /BAT/"}, {0x10, "ROM/MB3/RAM/BAT/"}, {0x11, "ROM/MB3/   /   /"},
      {0x12, "ROM/MB3/RAM/   /"}, {0x13, "ROM/MB3/RAM/BAT/"}, {0x19, "ROM/MB5/   /   /"},
      {0x1A, "ROM/MB5/RAM/   /"}, {0x1B, "ROM/MB5/RAM/BAT/"}, {0x1C, "ROM/MB5/   /   /"},
      {0x1D, "ROM/MB5/RAM/   /"}, {0x1E, "ROM/MB5/RAM/BAT/"}, {0x20, "ROM/MB6/   /   /"},
      {0x22, "ROM/MB7/RAM/BAT/"}, {0xFC, "ROM/CAM/RAM/BAT/"}, {0xFD, "ROM/TA5/   /   /"},
      {0xFE, "ROM/HC3/RAM/BAT/"}, {0xFF, "ROM/HC1/RAM/BAT/"},
  };
  // The cursor moves on only when its type comes up. Type 0x07 is not listed, so the blank text is
  // expected while the cursor waits at 0x08. An entry out of order would hold the cursor, and the
  // listed types after it would be expected blank.
  size_t next = 0;
  for (unsigned type = 0; type <= 0xFF; ++type) {
    std::string expected = "   /   /   /   /";
    if (next < texts.size() && texts[next].first == type) expected = texts[next++].second;
    EXPECT_EQ(GameBoyMemoryText(static_cast<uint8_t>(type)), expected) << type;
  }
}

TEST(GameBoyTables, LicenseeNamesByCode) {
  // A missing name becomes an empty text, so the comparison fails with a message instead of
  // reading an empty optional.
  EXPECT_EQ(GameBoyLicenseeName(0x01).value_or(""), "Nintendo");
  EXPECT_EQ(GameBoyLicenseeName(0x33).value_or(""), "Nintendo");
  // The table's name has 21 characters with its trailing space; the decoder's 20-column field cuts
  // that space off.
  EXPECT_EQ(GameBoyLicenseeName(0xAC).value_or(""), "ToeiAnimation/Shouei ");
  EXPECT_FALSE(GameBoyLicenseeName(0x00).has_value());
  EXPECT_FALSE(GameBoyLicenseeName(0x02).has_value());
  EXPECT_FALSE(GameBoyLicenseeName(0xFF).has_value());
  // Strictly ascending codes also mean that no code is listed twice.
  for (size_t i = 1; i < kGameBoyLicensees.size(); ++i) {
    EXPECT_LT(kGameBoyLicensees[i - 1].code, kGameBoyLicensees[i].code) << i;
  }
}

TEST(DecodeGameBoy, ChecksumIsLookedUpAndRecorded) {
  TempDir dir;
  // Different seeds give the two images different data, so that only the first one's checksum is
  // found in the database.
  const std::string known = GameBoyImage(65536, 0, {"KNOWN", 3, 1, 1, 0x01}, 1);
  const std::string other = GameBoyImage(32768 + 512, 512, {"OTHER", 0, 0, 0, 0x01}, 2);
  WriteFile(dir / "KNOWN.GB", known);
  WriteFile(dir / "OTHER.GB", other);
  // The ROM data behind the copier header, leaving out the first 512 bytes.
  const uint32_t known_checksum = ~CrcOver(0, std::string_view(known).substr(512));
  // Here 512 bytes of copier header and the first 512 bytes of ROM data are skipped, hence 1024.
  const uint32_t other_checksum = ~CrcOver(0, std::string_view(other).substr(1024));

  // Both files go through one run on purpose: the second record must start where the first entry
  // ended, and the family count must reach two.
  DecoderRun run(dir);
  run.settings.want_checksum = true;
  // Only the known image is entered. Its database title replaces the checksum in the third field,
  // while the first line keeps the title from the header; the other image shows its checksum.
  test::OpenDatabase(run.settings, dir / "ALL.DB",
                     {{known_checksum, kGameBoy, "Known Game (USA)"}});
  DecodedEntry first = DecodeFile(run, dir / "KNOWN.GB", 0, known.size());
  DecodedEntry second = DecodeFile(run, dir / "OTHER.GB", 512, other.size());

  EXPECT_EQ(first.screen, kPrefix + "[GB  /04/USA] [KNOWN" + Spaces(25) + "]\n" +
                              "[Nintendo            ] [ROM/MB1/RAM/BAT/   ]   [Known Game (USA)" +
                              Spaces(14) + "]\n");
  EXPECT_EQ(second.screen, kPrefix + "[GB  /02/JAP] [OTHER" + Spaces(25) + "]\n" +
                               "[Nintendo            ] [ROM/   /   /   /HDR]   [" +
                               ChecksumThirdField(other_checksum) + "]\n");
  // Record positions count bytes of the listing, CR LF included, so the length of the screen text
  // would be too small.
  const uint32_t first_end = static_cast<uint32_t>(first.listing.size());
  EXPECT_EQ(first.comparison, ComparisonRecordBytes(0, first_end, known_checksum));
  EXPECT_EQ(
      second.comparison,
      ComparisonRecordBytes(first_end, first_end + static_cast<uint32_t>(second.listing.size()),
                            other_checksum));
  EXPECT_EQ(run.output.family_counts[kGameBoy], 2);
}

// Header fields beyond the end of a file read as 0, which gives country JAP, two banks and the
// code 00 00 even though the full image holds other values.
TEST(DecodeGameBoy, OddImagesStayOneLineEachWithWholeRecords) {
  struct OddCase {
    const char* name;
    std::string file;
    int copier;
    std::string first;
    std::string second;
  };
  const std::string probes = std::string("\x00\xC3\x50\x01\xCE\xED", 6);
  // Cutting at 0x106 keeps the probe bytes but no header. Cutting at 0x13A keeps six title bytes,
  // since 0x13A - 0x134 = 6, hence POCKET.
  const std::string full = GameBoyImage(32768, 0, {"POCKET TEST", 3, 2, 1, 0x01});
  std::string zeros(32768, '\0');
  zeros.replace(0x100, 6, probes);
  // With destination 0xFF the country character is 0x12F & 0xFF = 0x2F, a slash, which explains
  // the double slash expected below. The 0xFF title bytes are shown unchanged.
  std::string ones(32768, '\xFF');
  ones.replace(0x100, 6, probes);
  const std::vector<OddCase> cases = {
      {"cut right after the probe bytes", full.substr(0, 0x106), 0,
       "[GB  /02/JAP] [" + Spaces(30) + "]",
       PlainSecondLine("Code=00 00          ", "ROM/   /   /   /HDR")},
      {"cut inside the title", full.substr(0, 0x13A), 0, "[GB  /02/JAP] [POCKET" + Spaces(24) + "]",
       PlainSecondLine("Code=00 00          ", "ROM/   /   /   /HDR")},
      {"copier header, cut after the probe bytes", std::string(512, '\0') + full.substr(0, 0x106),
       512, "[GB  /02/JAP] [" + Spaces(30) + "]",
       PlainSecondLine("Code=00 00          ", "ROM/   /   /   /HDR")},
      {"every header byte 0x00", zeros, 0, "[GB  /02/JAP] [" + Spaces(30) + "]",
       PlainSecondLine("Code=00 00          ", "ROM/   /   /   /   ")},
      {"every header byte 0xFF", ones, 0,
       "[GB  /00//  ] [" + std::string(16, '\xFF') + Spaces(14) + "]",
       PlainSecondLine("Code=FF FF          ", "ROM/HC1/RAM/BAT/   ")},
  };
  for (const OddCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "ODD.GB", c.file);
    DecoderRun run(dir);
    run.settings.want_checksum = true;
    DecodedEntry entry = DecodeFile(run, dir / "ODD.GB", c.copier, c.file.size());
    std::string second = c.second;
    // The expected line has its third field blank, and that is its first stretch of 30 spaces. The
    // checksum comes from the run itself, so this checks that the line and the record agree, not
    // the value.
    second.replace(second.find(Spaces(30)), 30, ChecksumThirdField(run.last_checksum));
    EXPECT_EQ(entry.screen, kPrefix + c.first + "\n" + second);
    test::ExpectRecordedWhole(entry, run.last_checksum);
  }
}

// Headers as a real linker writes them: makebin (Debian's sdcc) sets the bank
// count, the cartridge type, the RAM banks and the new licensee code. Each
// file is detected and decoded as the scan does.
TEST(DecodeGameBoy, HeadersThatMakebinWrites) {
  const std::string makebin = "/usr/bin/makebin";
  if (!test::FileExists(makebin)) GTEST_SKIP() << "makebin (Debian package sdcc) is not installed";
  struct MakebinCase {
    std::string name;
    std::vector<std::string> options;
    uint64_t size;
    std::string entry;  // after the prefix
  };
  // The size is the bank count times 16384: 128 banks make 2097152 bytes. The cases with -yj
  // expect USA, the one without it JAP.
  const std::vector<MakebinCase> cases = {
      {"MB3.GB",
       {"-yo", "128", "-yt", "0x10", "-ya", "1", "-yk", "01"},
       2097152,
       "[GB  /128/JAP] [MBC FIVE" + Spaces(22) + "]\n" +
           PlainSecondLine("Nintendo            ", "ROM/MB3/RAM/BAT/   ")},
      {"MB5.GB",
       {"-yo", "64", "-yt", "0x1B", "-ya", "4", "-yk", "A4", "-yj"},
       1048576,
       "[GB  /64/USA] [MBC FIVE" + Spaces(22) + "]\n" +
           PlainSecondLine("Konami              ", "ROM/MB5/RAM/BAT/   ")},
      {"MB7.GB",
       {"-yo", "512", "-yt", "0x22", "-ya", "1", "-yk", "08", "-yj"},
       8388608,
       "[GB  /512/USA] [MBC FIVE" + Spaces(22) + "]\n" +
           PlainSecondLine("Capcom              ", "ROM/MB7/RAM/BAT/   ")},
  };
  // The cases share one folder and one run, so their file names must differ.
  TempDir dir;
  WriteFile(dir / "empty.ihx", ":00000001FF\n");  // no code: the header alone
  DecoderRun run(dir);
  for (const MakebinCase& c : cases) {
    std::vector<std::string> arguments = {"-Z", "-yn", "MBC FIVE"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    // The input and output names are relative because makebin is started inside the temporary
    // folder.
    arguments.insert(arguments.end(), {"empty.ihx", c.name});
    // Without an output file there is nothing to decode, so a failed makebin ends the test.
    ASSERT_EQ(test::RunProgram(makebin, arguments, dir.path()).status, 0) << c.name;
    const std::string path = dir / c.name;
    // The expected prefix depends on name and size, so it is set anew before each run.
    run.prefix = test::EntryPrefix(c.name, c.size);
    DecodedEntry entry = run.Run(path, DetectedFormat{}, [&](FileExamination& context) {
      // Detection must come first: it replaces the empty format with the kind that picks the
      // decoder and the copier header size the decoder reads. A kind without a decoder makes the
      // check below fail.
      DetectFormat(path, context.detected, context.entry.messages);
      EXPECT_TRUE(DecodeDetected(context, c.size, context.detected.kind)) << c.name;
    });
    EXPECT_EQ(entry.screen, run.prefix + c.entry) << c.name;
  }
}

}  // namespace
}  // namespace vorn

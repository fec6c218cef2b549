/*
 * Runs the Nintendo 64 decoder on images built in memory and compares its output, character by
 * character, with lines written out by hand. A test writes an image to a temporary folder and
 * hands it to Decode, which fills in the detected format itself, so the detector plays no part.
 * The screen text, listing and comparison record come back in a DecodedEntry, while the family
 * counts gather in the DecoderRun. A run that is used again goes on adding to the same listing and
 * counts, and the look-up test relies on that.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ident/decoders.h"
#include "listing/detected_format.h"
#include "tests/support/decoder_run.h"
#include "tests/support/listing_fixtures.h"
#include "tests/support/nintendo64_images.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::Cartridge;
using test::ChecksumThirdField;
using test::ComparisonRecordBytes;
using test::DecodedEntry;
using test::DecoderRun;
using test::kPrefix;
using test::MakeRom;
using test::Stored;
using test::TempDir;
using test::WithCrLf;
using test::WriteFile;

// A byte-swapped image of `size` bytes (a multiple of 4).
std::string MakeImage(size_t size, const Cartridge& cartridge) {
  // The ROM is made first and put into file order afterwards, so a Cartridge is written the way
  // its fields read in the listing.
  return Stored(MakeRom(size, cartridge), Nintendo64ByteOrder::kByteSwapped);
}

// The orders that must all give one and the same listing.
constexpr Nintendo64ByteOrder kOrders[] = {Nintendo64ByteOrder::kBigEndian,
                                           Nintendo64ByteOrder::kByteSwapped,
                                           Nintendo64ByteOrder::kWordReversed};

// The byte order is told to the decoder and not found from the bytes, so it has to be the order
// the image was stored in. Settings on the run must be made before the call.
DecodedEntry Decode(DecoderRun& run, const std::string& path,
                    Nintendo64ByteOrder order = Nintendo64ByteOrder::kByteSwapped) {
  DetectedFormat format;
  format.kind = DetectedKind::kNintendo64;
  // The expected checksums below start at this same offset, with substr(1536).
  format.copier_header_size = 1536;
  format.nintendo64_order = order;
  // The decoder gets the real length on disk, also for the cut images; a path without a file gives
  // 0.
  const uint64_t size = test::FileExists(path) ? test::ReadFile(path).size() : 0;
  return run.Run(path, format, [&](FileExamination& context) { DecodeNintendo64(context, size); });
}

// The lines are kept without prefix and line ends, which the test adds.
struct ListingCase {
  const char* what;
  std::string bytes;
  std::string first_line;  // after the prefix
  std::string second_line;
};

// Thirty blanks, as wide as the checksum or database title that takes this place when checksums
// are wanted.
const std::string kNoChecksum = "[                              ]";

// Sizes list in whole megabits of 131072 bytes, rounded down: 8 MiB + 131068 is four bytes short
// of 65 and gives 064, 3 MiB / 2 gives 012, and 131068 alone gives 000.
std::vector<ListingCase> ListingCases() {
  const size_t mib = 1024 * 1024;
  std::string header_ff = std::string("\x37\x80\x40\x12", 4) + std::string(0x3C, '\xFF');
  const std::string ff20(20, '\xFF');
  // The ident and the game-type letter are shown up to the first zero byte, so "N\0\0J" with 'H'
  // lists as N and four blanks. In the image cut at 0x25 the letter F still yields RAM although
  // the ident is blank, because the letter lies before the cut. The control byte 0x1B turns into a
  // question mark, while 0xFF passes unchanged.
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
    // A new run for each case is what makes the family count exactly 1 below.
    DecoderRun run(dir);
    WriteFile(dir / "GAME.V64", c.bytes);
    const std::string expected = kPrefix + c.first_line + "\n" + c.second_line + "\n";
    DecodedEntry entry = Decode(run, dir / "GAME.V64");
    EXPECT_EQ(entry.screen, expected);
    // Without checksums the record carries the preset 0xFFFFFFFF.
    test::ExpectRecordedWhole(entry, 0xFFFFFFFF);
    EXPECT_EQ(run.output.family_counts[kNintendo64], 1);
  }
}

// A cartridge lists alike in every byte order: the header fields by their
// ROM addresses, and the checksum of the byte-swapped file.
TEST(DecodeNintendo64, EveryByteOrderListsLikeTheByteSwappedFile) {
  // The image is held as MakeRom gives it, so that one case can be stored in each of the orders.
  struct OrderCase {
    const char* what;
    std::string rom;
    std::string first_line;   // after the prefix
    std::string second_line;  // up to the third field
  };
  const size_t mib = 1024 * 1024;
  // The 19-letter title ends halfway through a byte pair, so a wrong swap would misplace its last
  // letter.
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
    // The CRC register starts at 0 and is complemented once at the end. It is taken over the
    // byte-swapped form whatever order the file on disk has, so one expected text serves the whole
    // inner loop.
    const std::string expected = kPrefix + c.first_line + "\n" + c.second_line + "[" +
                                 ChecksumThirdField(~test::CrcOver(0, byte_swapped.substr(1536))) +
                                 "]\n";
    for (Nintendo64ByteOrder order : kOrders) {
      SCOPED_TRACE(std::string(c.what) + ", order " + std::to_string(static_cast<int>(order)));
      TempDir dir;
      DecoderRun run(dir);
      run.settings.want_checksum = true;
      WriteFile(dir / "GAME", Stored(c.rom, order));
      DecodedEntry entry = Decode(run, dir / "GAME", order);
      EXPECT_EQ(entry.screen, expected);
      EXPECT_EQ(entry.listing, WithCrLf(expected));
    }
  }
}

// Decodes one file three times through the same run, so each comparison record must start where
// the one before it ended.
TEST(DecodeNintendo64, ChecksumSkipsTheBootCodeAndIsLookedUp) {
  TempDir dir;
  DecoderRun run(dir);
  run.settings.two_line = false;
  run.settings.want_checksum = true;
  const std::string image = MakeImage(1024 * 1024, {"US OPEN", "NTUP", 'G'});
  const uint32_t checksum = ~test::CrcOver(0, image.substr(1536));
  WriteFile(dir / "GAME.V64", image);
  const std::string first_line = kPrefix + "[N64 /008/EUR][US OPEN                       ]\n";

  DecodedEntry one_line = Decode(run, dir / "GAME.V64");
  EXPECT_EQ(one_line.screen, first_line);
  // The single line takes 81 bytes of the listing, its CR and LF included.
  EXPECT_EQ(one_line.comparison, ComparisonRecordBytes(0, 81, checksum));

  run.settings.two_line = true;
  DecodedEntry two_lines = Decode(run, dir / "GAME.V64");
  EXPECT_EQ(two_lines.screen, first_line + "[Acclaim-NTU         ] [ROM/   /CON/   /NTUPG] [" +
                                  ChecksumThirdField(checksum) + "]\n");
  // Two lines of 81 bytes each: 81 + 162 = 243.
  EXPECT_EQ(two_lines.comparison, ComparisonRecordBytes(81, 243, checksum));

  // The database is keyed by the checksum worked out above, and opened only now so that the decode
  // before it shows the bare checksum.
  test::OpenDatabase(run.settings, dir / "GAMES.DB", {{checksum, kNintendo64, "US OPEN (USA)"}});
  DecodedEntry found = Decode(run, dir / "GAME.V64");
  EXPECT_EQ(
      found.screen,
      first_line +
          "[Acclaim-NTU         ] [ROM/   /CON/   /NTUPG] [US OPEN (USA)                 ]\n");
  EXPECT_EQ(found.comparison, ComparisonRecordBytes(243, 405, checksum));
  // One count for each decode; the database hit adds no further one to this family.
  EXPECT_EQ(run.output.family_counts[kNintendo64], 3);
}

}  // namespace
}  // namespace vorn

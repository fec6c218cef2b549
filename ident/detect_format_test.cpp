/*
 * These tests run the format detector on small made-up images and on single header blocks. Most
 * images start as zeros with a few bytes patched in, so a case holds only the marks it is about
 * and the order of the probes decides which one wins. Each image goes through both the path form
 * and the descriptor form of the detector, which share their probes but read the file differently.
 * The plausibility tests skip files and vary one property of a 32-byte block at a time around its
 * accepted limits.
 */
#include "ident/detect_format.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

namespace vorn {
namespace {

// Bytes to place into a file of zeros.
struct Patch {
  size_t position;
  // A plain literal stops at its first zero byte, so a patch that begins with 00 needs a string
  // built with an explicit length.
  std::string bytes;
};

// An SNES header block (32 bytes) with a title of `title_characters` title
// characters ("A") followed by control bytes, and accepted codes.
std::string SnesBlock(int title_characters, unsigned char rom_type = 0x01) {
  // The bytes from 0x1A on stay zero. Bytes 0x1C to 0x1F are where the checksum pair is probed
  // (0x7FC0 + 0x1C = 0x7FDC), and zeros do not add up to 0xFFFF, so a block made here can be found
  // only by its plausibility.
  std::string block(32, '\0');
  // The filler 0x01 lies below 0x20 and is not counted as a title character.
  for (int i = 0; i < 21; ++i) block[static_cast<size_t>(i)] = i < title_characters ? 'A' : '\x01';
  block[0x16] = static_cast<char>(rom_type);
  block[0x17] = '\x09';  // ROM size
  block[0x18] = '\x01';  // SRAM size
  block[0x19] = '\x01';  // country
  return block;
}

// Complement and checksum that add up to 0xFFFF.
const std::string kChecksumPair("\x34\x12\xCB\xED", 4);

struct ProbeCase {
  const char* what;
  size_t file_size;
  std::vector<Patch> patches;
  DetectedKind kind;
  // Not compared for unrecognised files. Nintendo 64 rows expect 1536 here.
  int copier_header_size;
  uint32_t snes_header_offset;  // compared only for SNES images
  // compared only for Nintendo 64 images
  Nintendo64ByteOrder order = Nintendo64ByteOrder::kByteSwapped;
};

// Rows with two marks pin the order of the probes. For example, a plausible block at 0x81C0 with a
// checksum pair at 0xFFDC must give 0xFFC0, because every pair is tried before any plausible
// block.
TEST(DetectFormat, ProbesInTheirOrder) {
  // Fifteen is the lowest count of title characters that is accepted; the row with 14 covers the
  // other side of the limit.
  const std::string title_15 = SnesBlock(15);
  // One case a line.
  // clang-format off
  const std::vector<ProbeCase> cases = {
      {"empty file", 0, {}, DetectedKind::kUnrecognised, 0, 0},
      {"shorter than 0x80 bytes", 0x7F, {}, DetectedKind::kUnrecognised, 0, 0},
      {"zeros", 0x20000, {}, DetectedKind::kUnrecognised, 0, 0},
      {"EA at 0x280 and 0x80", 0x400, {{0x280, "EA"}, {0x80, "EA"}}, DetectedKind::kGenesisInterleaved, 512, 0},
      {"EA at 0x80", 0x400, {{0x80, "EA"}}, DetectedKind::kGenesisInterleaved, 0, 0},
      {"SG at 0x80", 0x400, {{0x80, "SG"}}, DetectedKind::kGenesisInterleaved, 0, 0},
      {"SG at 0x280", 0x400, {{0x280, "SG"}}, DetectedKind::kGenesisInterleaved, 512, 0},
      {"EA ending the file", 0x82, {{0x80, "EA"}}, DetectedKind::kGenesisInterleaved, 0, 0},
      {"SEGA at 0x100", 0x400, {{0x100, "SEGA"}}, DetectedKind::kGenesisPlain, 0, 0},
      {"SEGA at 0x300", 0x400, {{0x300, "SEGA"}}, DetectedKind::kGenesisPlain, 512, 0},
      {"Game Boy entry point", 0x400, {{0x100, std::string("\x00\xC3", 2)}}, DetectedKind::kGameBoy, 0, 0},
      {"Game Boy entry point behind a copier header", 0x400,
       {{0x300, std::string("\x00\xC3", 2)}}, DetectedKind::kGameBoy, 512, 0},
      {"Game Boy logo", 0x400, {{0x100, "\xC3\x00"}, {0x104, "\xCE\xED"}}, DetectedKind::kGameBoy, 0, 0},
      {"Game Boy logo behind a copier header", 0x400, {{0x304, "\xCE\xED"}}, DetectedKind::kGameBoy, 512,
       0},
      {"checksum pairs at 0x7FDC and 0xFFDC", 0x10000, {{0x7FDC, kChecksumPair}, {0xFFDC, kChecksumPair}},
       DetectedKind::kSnes, 0, 0x7FC0},
      {"checksum pair at 0x81DC first", 0x20000, {{0x81DC, kChecksumPair}, {0x101DC, kChecksumPair}},
       DetectedKind::kSnes, 512, 0x81C0},
      {"checksum pair at 0x101DC before 0x7FDC", 0x20000,
       {{0x101DC, kChecksumPair}, {0x7FDC, kChecksumPair}}, DetectedKind::kSnes, 512, 0x101C0},
      {"checksum pair at 0xFFDC", 0x10000, {{0xFFDC, kChecksumPair}}, DetectedKind::kSnes, 0, 0xFFC0},
      {"checksum pair cut by the end of the file", 0x101DE, {{0x101DC, "\xFF\xFF"}},
       DetectedKind::kUnrecognised, 0, 0},
      {"15 title characters at 0x7FC0", 0x10000, {{0x7FC0, title_15}}, DetectedKind::kSnes, 0, 0x7FC0},
      {"14 title characters at 0x7FC0", 0x10000, {{0x7FC0, SnesBlock(14)}}, DetectedKind::kUnrecognised, 0, 0},
      {"ROM type 0x14", 0x10000, {{0x7FC0, SnesBlock(20, 0x14)}}, DetectedKind::kUnrecognised, 0, 0},
      {"plausible at 0x81C0 before 0x7FC0", 0x20000, {{0x7FC0, title_15}, {0x81C0, title_15}},
       DetectedKind::kSnes, 512, 0x81C0},
      {"plausible at 0x7FC0 before 0x101C0", 0x20000, {{0x7FC0, title_15}, {0x101C0, title_15}},
       DetectedKind::kSnes, 0, 0x7FC0},
      {"plausible at 0x101C0 before 0xFFC0", 0x20000, {{0xFFC0, title_15}, {0x101C0, title_15}},
       DetectedKind::kSnes, 512, 0x101C0},
      {"plausible at 0xFFC0", 0x10000, {{0xFFC0, title_15}}, DetectedKind::kSnes, 0, 0xFFC0},
      {"checksum pair before a plausible block", 0x20000,
       {{0x81C0, title_15}, {0xFFDC, kChecksumPair}}, DetectedKind::kSnes, 0, 0xFFC0},
      {"header block cut by the end of the file", 0xFFC0 + 31, {{0xFFC0, title_15.substr(0, 31)}},
       DetectedKind::kUnrecognised, 0, 0},
      {"Nintendo 64, byte-swapped", 0x1000, {{0, "\x37\x80\x40\x12"}}, DetectedKind::kNintendo64, 1536, 0},
      {"Nintendo 64 start with SEG at 0x100", 0x1000, {{0, "\x37\x80\x40\x12"}, {0x100, "SEG"}},
       DetectedKind::kGenesisPlain, 0, 0},
      {"Nintendo 64, big-endian", 0x1000, {{0, "\x80\x37\x12\x40"}}, DetectedKind::kNintendo64,
       1536, 0, Nintendo64ByteOrder::kBigEndian},
      {"Nintendo 64, words reversed", 0x1000, {{0, "\x40\x12\x37\x80"}},
       DetectedKind::kNintendo64, 1536, 0, Nintendo64ByteOrder::kWordReversed},
      {"Nintendo 64, big-endian, with SEG at 0x100", 0x1000,
       {{0, "\x80\x37\x12\x40"}, {0x100, "SEG"}}, DetectedKind::kGenesisPlain, 0, 0},
      {"Nintendo 64 start cut by the end of the file", 3, {{0, "\x80\x37\x12"}},
       DetectedKind::kUnrecognised, 0, 0},
      {"Nintendo 64 start in no known order", 0x1000, {{0, "\x80\x37\x40\x12"}},
       DetectedKind::kUnrecognised, 0, 0},
      {"checksum pair before the Nintendo 64 start", 0x10000,
       {{0, "\x37\x80\x40\x12"}, {0x7FDC, kChecksumPair}}, DetectedKind::kSnes, 0, 0x7FC0},
      {"plausible block before the Nintendo 64 start", 0x20000,
       {{0, "\x37\x80\x40\x12"}, {0x101C0, title_15}}, DetectedKind::kSnes, 512, 0x101C0},
  };
  // clang-format on

  test::TempDir dir;
  for (const ProbeCase& c : cases) {
    // The exact size matters to the rows that cut a mark short. With 0x101DE bytes only FF FF of
    // the pair at 0x101DC is in the file; if the two absent bytes were taken as zeros, the sum
    // would be 0xFFFF and the file would pass for an SNES image.
    std::string bytes(c.file_size, '\0');
    // A patch replaces as many bytes as it holds, so it must end inside the file: one that ran
    // past the end would lengthen the file and spoil a cut-off case.
    for (const Patch& p : c.patches) bytes.replace(p.position, p.bytes.size(), p.bytes);
    test::WriteFile(dir / "image", bytes);

    DetectedFormat format;
    // 99 is none of the sizes the detector sets (0, 512 and 1536), so a field left untouched fails
    // the comparison below.
    format.copier_header_size = 99;                                  // every detection sets it anew
    format.nintendo64_order = static_cast<Nintendo64ByteOrder>(99);  // and this one for N64
    std::string messages;
    // This form passes no real size, so the end of the file shows only in short reads.
    DetectedKind kind = DetectFormat(dir / "image", format, messages);
    EXPECT_EQ(kind, c.kind) << c.what;
    EXPECT_EQ(format.kind, c.kind) << c.what;
    if (c.kind != DetectedKind::kUnrecognised) {
      EXPECT_EQ(format.copier_header_size, c.copier_header_size) << c.what;
    }
    // Only the SNES probes write this offset; after another result it says nothing about the
    // image.
    if (c.kind == DetectedKind::kSnes) {
      EXPECT_EQ(format.snes_header_offset, c.snes_header_offset) << c.what;
    }
    if (c.kind == DetectedKind::kNintendo64) {
      EXPECT_EQ(format.nintendo64_order, c.order) << c.what;
    }
    // An image that opens but is not recognised adds no message.
    EXPECT_EQ(messages, "") << c.what;
    // The same, read by position from the open file.
    const int descriptor = ::open((dir / "image").c_str(), O_RDONLY);
    // This has to stop the test: a negative descriptor counts as a file that could not be opened,
    // which is unrecognised too, and the rows that expect that kind would pass without reading
    // anything.
    ASSERT_GE(descriptor, 0);
    DetectedFormat by_position;
    // Here the real size is given, so the limits that keep reads inside the file are exercised as
    // well.
    EXPECT_EQ(DetectFormat(dir / "image", descriptor, bytes.size(), by_position, messages), c.kind)
        << c.what;
    ::close(descriptor);
  }
}

TEST(DetectFormat, FileThatCannotBeOpenedIsNamedInTheMessages) {
  test::TempDir dir;
  DetectedFormat format;
  // One string serves all four calls. The detector appends to it, so the comparison at the end
  // also checks the order and number of the lines.
  std::string messages;
  EXPECT_EQ(DetectFormat(dir / "missing.smc", format, messages), DetectedKind::kUnrecognised);
  // A directory is no image either.
  EXPECT_EQ(DetectFormat(dir.path(), format, messages), DetectedKind::kUnrecognised);
  // A null stream and, below, descriptor -1 select the two forms that take an open file. Both
  // return before the size of 100 is used, and the path serves only for the message.
  EXPECT_EQ(DetectFormat(dir / "gone", nullptr, 100, format, messages),
            DetectedKind::kUnrecognised);
  EXPECT_EQ(DetectFormat(dir / "gone", -1, 100, format, messages), DetectedKind::kUnrecognised);
  const std::string gone = "Could not open file " + (dir / "gone") + "\n";
  EXPECT_EQ(messages, "Could not open file " + (dir / "missing.smc") + "\n" +
                          "Could not open file " + dir.path() + "\n" + gone + gone);
}

TEST(IsPlausibleSnesHeader, TitleCharacters) {
  // Fourteen letters and six copies of the byte under test: the block is
  // accepted exactly when that byte is a title character.
  const std::pair<unsigned char, bool> cases[] = {
      {'A', true},  {'z', true},   {'0', true},   {' ', true},   {'!', true},   {'/', true},
      {'@', true},  {'{', true},   {'}', true},   {'\\', false}, {'_', false},  {'`', false},
      {'|', false}, {'~', false},  {0x1F, false}, {0x7F, false}, {0xA4, false}, {0xA5, true},
      {0xDF, true}, {0xE0, false}, {0x00, false},
  };
  for (auto [byte, counted] : cases) {
    std::string block = SnesBlock(14);
    for (size_t i = 14; i < 20; ++i) block[i] = static_cast<char>(byte);
    // If this byte were counted, a block with a rejected byte would reach 14 + 1 = 15 title
    // characters and be accepted.
    block[20] = 'A';  // the 21st title byte is not looked at
    EXPECT_EQ(IsPlausibleSnesHeader(reinterpret_cast<const unsigned char*>(block.data())), counted)
        << "byte 0x" << std::hex << int{byte};
  }
}

// Each row changes one code in a block that is otherwise accepted, so a rejection can come only
// from that code.
TEST(IsPlausibleSnesHeader, AcceptedCodes) {
  struct CodeCase {
    size_t position;
    unsigned char value;
    bool accepted;
  };
  // ROM types and ROM sizes are checked against lists with gaps: size 0x00 is accepted, 0x07 is
  // not, and 0x08 is again. SRAM size and country have only an upper limit, so the limit and the
  // value above it are enough.
  const CodeCase cases[] = {
      {0x16, 0x00, true},  {0x16, 0x05, true},  {0x16, 0x13, true},  {0x16, 0xE3, true},
      {0x16, 0xF6, true},  {0x16, 0x06, false}, {0x16, 0x14, false}, {0x16, 0xF1, false},
      {0x16, 0xF3, false}, {0x17, 0x00, true},  {0x17, 0x08, true},  {0x17, 0x0D, true},
      {0x17, 0x07, false}, {0x17, 0x0E, false}, {0x18, 0x05, true},  {0x18, 0x06, false},
      {0x19, 0x0D, true},  {0x19, 0x0E, false},
  };
  for (const CodeCase& c : cases) {
    std::string block = SnesBlock(20);
    block[c.position] = static_cast<char>(c.value);
    EXPECT_EQ(IsPlausibleSnesHeader(reinterpret_cast<const unsigned char*>(block.data())),
              c.accepted)
        << "position 0x" << std::hex << c.position << ", value 0x" << int{c.value};
  }
}

}  // namespace
}  // namespace vorn

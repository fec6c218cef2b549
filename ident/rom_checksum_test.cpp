// The ROM checksum of image files, by layout code, as the family readers hand
// their ROM to it.
#include "refdata/rom_checksum.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ident/decoder_frame.h"
#include "ident/game_boy_rom.h"
#include "ident/genesis_rom.h"
#include "ident/nintendo64_rom.h"
#include "ident/rom_pieces.h"
#include "ident/snes_rom.h"
#include "ident/split_image.h"
#include "listing/detected_format.h"
#include "refdata/crc32.h"
#include "tests/support/nintendo64_images.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::TempDir;
using test::WriteFile;

// The finished CRC-32/CKSUM of `bytes`, by the reference loop.
uint32_t Cksum(const std::string& bytes) {
  return ~Crc32Bytewise(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string RandomRom(size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::string rom(length, '\0');
  for (char& byte : rom) byte = static_cast<char>(random());
  return rom;
}

std::string CopierHeader() { return std::string(512, '\x55'); }

DetectedFormat Format(int copier_header_size, uint32_t snes_header_offset = 0) {
  DetectedFormat format;
  format.copier_header_size = copier_header_size;
  format.snes_header_offset = snes_header_offset;
  return format;
}

uint64_t SizeOf(const std::string& path) { return std::filesystem::file_size(path); }

// The further parts of `path` found by name, as the decoders find them.
std::vector<SplitPart> FurtherParts(const std::string& path, std::optional<size_t> position) {
  if (!position) return {};
  Result<std::vector<SplitPart>> parts = vorn::FurtherParts(path, *position);
  EXPECT_TRUE(parts.ok()) << parts.status().message();
  return parts ? *parts : std::vector<SplitPart>{};
}

// The checksum of the image `path` (open as `stream` when that is given) of
// `size` bytes by layout code, taken through its family's reader as its
// decoder asks for it: with the further parts of a split image found beside it
// (layouts 1, 2 and 8). Layout 7, a part file by itself, is taken as the part
// of a LoROM image whose first file is empty.
Result<uint32_t> Checksum(const std::string& path, ChecksumLayout layout, uint64_t size,
                          const DetectedFormat& format, std::FILE* stream = nullptr) {
  const RomFile file{stream, path};
  const uint64_t header = static_cast<uint64_t>(format.copier_header_size);
  switch (layout) {
    case ChecksumLayout::kSnesLoRom:
    case ChecksumLayout::kSnesHiRom:
      return SnesRomChecksum(
          file, SnesImage{size, header,
                          layout == ChecksumLayout::kSnesHiRom
                              ? std::max<uint64_t>(format.snes_header_offset, kSnesHiRomThreshold)
                              : format.snes_header_offset,
                          FurtherParts(path, SeriesPosition(path))});
    case ChecksumLayout::kPartFile: {
      const std::string empty = path + ".empty";
      test::WriteFile(empty, "");
      return SnesRomChecksum(RomFile{nullptr, empty},
                             SnesImage{0, 0, 0x7FC0, {SplitPart{path, size}}});
    }
    case ChecksumLayout::kGenesisSmd:
    case ChecksumLayout::kGenesisMgd:
    case ChecksumLayout::kGenesisBin: {
      GenesisImage image{
          static_cast<GenesisLayout>(static_cast<int>(layout) - 2), size, header, {}};
      if (layout == ChecksumLayout::kGenesisSmd) {
        image.further_parts = FurtherParts(path, NumberedSeriesPosition(path));
      }
      return GenesisRomChecksum(file, image);
    }
    case ChecksumLayout::kGameBoy: return GameBoyRomChecksum(file, size, header);
    case ChecksumLayout::kNintendo64:
      return Nintendo64RomChecksum(file, size, format.nintendo64_order);
    default: return UnknownFileChecksum(file, size);
  }
}

// The checksum of a file whose size the caller measured now.
uint32_t ChecksumOfFile(const std::string& path, ChecksumLayout layout,
                        const DetectedFormat& format) {
  const Result<uint32_t> result = Checksum(path, layout, SizeOf(path), format);
  EXPECT_TRUE(result.ok()) << path;
  return result.ok() ? *result : 0;
}

TEST(RomChecksumSnes, LoRomIgnoresCopierHeaderAndHeaderRegion) {
  TempDir dir;
  std::string rom = RandomRom(0x18000, 1);
  const std::string expected = rom.substr(0, 0x7F80) + rom.substr(0x8000);
  WriteFile(dir / "plain.sfc", rom);
  WriteFile(dir / "copier.smc", CopierHeader() + rom);
  EXPECT_EQ(ChecksumOfFile(dir / "plain.sfc", ChecksumLayout::kSnesLoRom, Format(0, 0x7FC0)),
            Cksum(expected));
  EXPECT_EQ(ChecksumOfFile(dir / "copier.smc", ChecksumLayout::kSnesLoRom, Format(512, 0x81C0)),
            Cksum(expected));
  // The header block and the 64 bytes before it may say anything.
  for (size_t i = 0x7F80; i < 0x8000; ++i) rom[i] = 'X';
  WriteFile(dir / "plain.sfc", rom);
  EXPECT_EQ(ChecksumOfFile(dir / "plain.sfc", ChecksumLayout::kSnesLoRom, Format(0, 0x7FC0)),
            Cksum(expected));
}

TEST(RomChecksumSnes, LoRomPartsContinueTheChecksum) {
  const std::string rom = RandomRom(0x20000, 2);
  const uint32_t whole = Cksum(rom.substr(0, 0x7F80) + rom.substr(0x8000));
  const std::string second = rom.substr(0x10000);
  // A later part may carry a copier header of its own.
  for (const std::string& second_file : {second, CopierHeader() + second}) {
    TempDir dir;
    WriteFile(dir / "GAME.1", CopierHeader() + rom.substr(0, 0x10000));
    WriteFile(dir / "GAME.2", second_file);
    EXPECT_EQ(ChecksumOfFile(dir / "GAME.2", ChecksumLayout::kPartFile, Format(512, 0x81C0)),
              Cksum(second));
    EXPECT_EQ(ChecksumOfFile(dir / "GAME.1", ChecksumLayout::kSnesLoRom, Format(512, 0x81C0)),
              whole);
  }
}

// The reading order of a HiROM image: the odd 32 KiB banks of every part,
// then the even ones, leaving out bytes 0x7F80 to 0x7FFF of what was read.
std::string HiRomOrder(const std::vector<std::string>& parts) {
  std::string order;
  for (size_t first : {1, 0}) {
    for (const std::string& part : parts) {
      for (size_t bank = first; bank * 0x8000 < part.size(); bank += 2) {
        order += part.substr(bank * 0x8000, 0x8000);
      }
    }
  }
  return order.size() > 0x7F80 ? order.erase(0x7F80, 0x80) : order;
}

TEST(RomChecksumSnes, HiRomSinglePartReadsUpperBankFirst) {
  TempDir dir;
  const std::string rom = RandomRom(0x10000, 3);
  const uint32_t expected = Cksum(rom.substr(0x8000, 0x7F80) + rom.substr(0, 0x8000));
  WriteFile(dir / "game.sfc", rom);
  WriteFile(dir / "copier.smc", CopierHeader() + rom);
  EXPECT_EQ(ChecksumOfFile(dir / "game.sfc", ChecksumLayout::kSnesHiRom, Format(0, 0xFFC0)),
            expected);
  EXPECT_EQ(ChecksumOfFile(dir / "copier.smc", ChecksumLayout::kSnesHiRom, Format(512, 0x101C0)),
            expected);
}

TEST(RomChecksumSnes, HiRomFindsItsPartsByName) {
  const std::string a = RandomRom(0x18000, 4);  // three banks, the last one even
  const std::string b = RandomRom(0x10000, 5);
  const std::string c = RandomRom(0x0A000, 6);  // ends in a short bank
  struct Case {
    std::vector<std::string> names;
  } cases[] = {
      {{"GAMEA.SMC", "GAMEB.SMC", "GAMEC.SMC"}},
      {{"gamea.smc", "gameb.smc", "gamec.smc"}},
      {{"GAME.1", "GAME.2", "GAME.3"}},
      {{"v1.0/Hi.A.x.A.bin", "v1.0/Hi.A.x.B.bin", "v1.0/Hi.A.x.C.bin"}},
  };
  for (const Case& c_ : cases) {
    TempDir dir;
    WriteFile(dir / c_.names[0], CopierHeader() + a);
    WriteFile(dir / c_.names[1], b);
    WriteFile(dir / c_.names[2], CopierHeader() + c);
    EXPECT_EQ(ChecksumOfFile(dir / c_.names[0], ChecksumLayout::kSnesHiRom, Format(512, 0x101C0)),
              Cksum(HiRomOrder({a, b, c})))
        << c_.names[0];
  }
  // Another case of the series letter, a name without one, or a gap in the
  // series end it.
  TempDir dir;
  WriteFile(dir / "HIA.SMC", a);
  WriteFile(dir / "hib.smc", b);
  WriteFile(dir / "LO.SMC", a);
  WriteFile(dir / "LP.SMC", b);
  WriteFile(dir / "X.1", a);
  WriteFile(dir / "X.3", b);
  EXPECT_EQ(ChecksumOfFile(dir / "HIA.SMC", ChecksumLayout::kSnesHiRom, Format(0)),
            Cksum(HiRomOrder({a})));
  EXPECT_EQ(ChecksumOfFile(dir / "LO.SMC", ChecksumLayout::kSnesHiRom, Format(0)),
            Cksum(HiRomOrder({a})));
  EXPECT_EQ(ChecksumOfFile(dir / "X.1", ChecksumLayout::kSnesHiRom, Format(0)),
            Cksum(HiRomOrder({a})));
}

// In short images the left-out bytes (0x7F80 to 0x7FFF of both passes
// together) fall into later banks or parts.
TEST(RomChecksumSnes, HiRomLeavesOutTheSameBytesOfShortImages) {
  struct Case {
    const char* what;
    std::vector<size_t> sizes;
  } cases[] = {
      {"one bank and a bit", {0x8000 + 0x400}}, {"less than one bank", {0x7C00}},
      {"a short upper bank", {0xA000}},         {"a short first part", {0x9000, 0x10000}},
      {"an empty first part", {0, 0x10000}},
  };
  unsigned seed = 20;
  for (const Case& c : cases) {
    for (bool copier : {false, true}) {
      TempDir dir;
      std::vector<std::string> parts;
      std::string name = "GAMEA.SMC";
      for (size_t size : c.sizes) {
        parts.push_back(RandomRom(size, seed++));
        WriteFile(dir / name, (copier ? CopierHeader() : "") + parts.back());
        ++name[4];
      }
      EXPECT_EQ(ChecksumOfFile(dir / "GAMEA.SMC", ChecksumLayout::kSnesHiRom, Format(0, 0xFFC0)),
                Cksum(HiRomOrder(parts)))
          << c.what << (copier ? ", copier header" : "");
    }
  }
}

// One Genesis cartridge stored three ways, each ROM byte where GenesisFileOffset
// puts it (held to the sample builder's files in rom_pieces_test.cpp): SMD
// behind a copier header, MGD and BIN.
struct GenesisFiles {
  std::string smd, mgd, bin;
};

GenesisFiles GenesisFromRom(const std::string& rom) {
  auto stored = [&rom](GenesisLayout layout) {
    std::string file(rom.size(), '\0');
    for (uint64_t address = 0; address < rom.size(); ++address) {
      file[GenesisFileOffset(layout, 0, rom.size(), address)] = rom[address];
    }
    return file;
  };
  return GenesisFiles{CopierHeader() + stored(GenesisLayout::kSmd), stored(GenesisLayout::kMgd),
                      rom};
}

TEST(RomChecksumGenesis, SmdMgdAndBinOfOneCartridgeAgree) {
  std::string rom = RandomRom(512 * 1024, 7);
  GenesisFiles files = GenesisFromRom(rom);
  // ROM addresses 0x000 to 0x1FF are the first 256 bytes of each half of the
  // first block.
  const std::string expected_data =
      files.smd.substr(512 + 256, 8192 - 256) + files.smd.substr(512 + 8192 + 256);
  const uint32_t expected = Cksum(expected_data);

  auto checksums = [](const GenesisFiles& f) {
    TempDir dir;
    WriteFile(dir / "g.smd", f.smd);
    WriteFile(dir / "g.mgd", f.mgd);
    WriteFile(dir / "g.bin", f.bin);
    return std::vector<uint32_t>{
        ChecksumOfFile(dir / "g.smd", ChecksumLayout::kGenesisSmd, Format(512)),
        ChecksumOfFile(dir / "g.mgd", ChecksumLayout::kGenesisMgd, Format(0)),
        ChecksumOfFile(dir / "g.bin", ChecksumLayout::kGenesisBin, Format(0)),
    };
  };
  EXPECT_EQ(checksums(files), std::vector<uint32_t>(3, expected));

  // The cartridge header region does not count; the byte after it does.
  rom[0x000] ^= 1;
  rom[0x1FF] ^= 1;
  EXPECT_EQ(checksums(GenesisFromRom(rom)), std::vector<uint32_t>(3, expected));
  rom[0x200] ^= 1;
  for (uint32_t checksum : checksums(GenesisFromRom(rom))) EXPECT_NE(checksum, expected);
}

TEST(RomChecksumGenesis, BlockLayoutsTakeOnlyWholeBlocks) {
  TempDir dir;
  const std::string rom = RandomRom(64 * 1024, 8);
  const GenesisFiles files = GenesisFromRom(rom);
  // A trailing rest shorter than a block is not used.
  WriteFile(dir / "g.bin", CopierHeader() + rom + "rest");
  WriteFile(dir / "g.smd", files.smd);
  EXPECT_EQ(ChecksumOfFile(dir / "g.bin", ChecksumLayout::kGenesisBin, Format(512)),
            ChecksumOfFile(dir / "g.smd", ChecksumLayout::kGenesisSmd, Format(512)));
  // Less than one block of data: nothing is read.
  for (ChecksumLayout layout : {ChecksumLayout::kGenesisMgd, ChecksumLayout::kGenesisBin}) {
    for (int header : {0, 512}) {
      WriteFile(dir / "small.bin", rom.substr(0, 16383 + header));
      EXPECT_EQ(ChecksumOfFile(dir / "small.bin", layout, Format(header)), 0xFFFFFFFFu);
    }
  }
}

// The three files of one Nintendo 64 cartridge, from its ROM in cartridge
// order (big-endian words).
struct Nintendo64Files {
  std::string big_endian;
  std::string byte_swapped;
  std::string word_reversed;
};

Nintendo64Files Nintendo64FromRom(const std::string& rom) {
  return Nintendo64Files{rom, test::Stored(rom, Nintendo64ByteOrder::kByteSwapped),
                         test::Stored(rom, Nintendo64ByteOrder::kWordReversed)};
}

DetectedFormat Nintendo64Format(Nintendo64ByteOrder order) {
  DetectedFormat format = Format(1536);
  format.nintendo64_order = order;
  return format;
}

// Every byte order gives the checksum of the byte-swapped file, the one that
// databases have always been made from.
TEST(RomChecksumNintendo64, EveryByteOrderGivesTheByteSwappedChecksum) {
  TempDir dir;
  // Whole pieces and a rest, one piece exactly, a few words past the boot
  // code, and no data behind it.
  for (size_t size :
       {size_t{1536 + 3 * 131072 + 4096}, size_t{1536 + 131072}, size_t{1536 + 8}, size_t{1536}}) {
    const Nintendo64Files files = Nintendo64FromRom(RandomRom(size, 21));
    const uint32_t expected = Cksum(files.byte_swapped.substr(1536));
    WriteFile(dir / "game.z64", files.big_endian);
    WriteFile(dir / "game.v64", files.byte_swapped);
    WriteFile(dir / "game.n64", files.word_reversed);
    EXPECT_EQ(ChecksumOfFile(dir / "game.z64", ChecksumLayout::kNintendo64,
                             Nintendo64Format(Nintendo64ByteOrder::kBigEndian)),
              expected)
        << size;
    EXPECT_EQ(ChecksumOfFile(dir / "game.v64", ChecksumLayout::kNintendo64,
                             Nintendo64Format(Nintendo64ByteOrder::kByteSwapped)),
              expected)
        << size;
    EXPECT_EQ(ChecksumOfFile(dir / "game.n64", ChecksumLayout::kNintendo64,
                             Nintendo64Format(Nintendo64ByteOrder::kWordReversed)),
              expected)
        << size;
    // Read as it lies, a big-endian file gives another checksum.
    if (size > 1536) {
      EXPECT_NE(ChecksumOfFile(dir / "game.z64", ChecksumLayout::kNintendo64,
                               Nintendo64Format(Nintendo64ByteOrder::kByteSwapped)),
                expected);
    }
  }
}

// A file that ends inside a word: whole 16-bit words of a big-endian file are
// still exchanged; a byte without its partner is taken as it lies.
TEST(RomChecksumNintendo64, DataEndingInsideAWord) {
  TempDir dir;
  const std::string rom = RandomRom(1536 + 64 + 3, 22);
  std::string expected_z64 = rom.substr(1536);
  for (size_t i = 0; i + 1 < expected_z64.size(); i += 2)
    std::swap(expected_z64[i], expected_z64[i + 1]);
  std::string expected_n64 = rom.substr(1536);  // 40 12 37 80 groups to 37 80 40 12
  for (size_t i = 0; i + 2 < expected_n64.size(); i += 4)
    std::swap(expected_n64[i], expected_n64[i + 2]);
  for (size_t i = 1; i + 2 < expected_n64.size(); i += 4)
    std::swap(expected_n64[i], expected_n64[i + 2]);
  WriteFile(dir / "game", rom);
  EXPECT_EQ(ChecksumOfFile(dir / "game", ChecksumLayout::kNintendo64,
                           Nintendo64Format(Nintendo64ByteOrder::kBigEndian)),
            Cksum(expected_z64));
  EXPECT_EQ(ChecksumOfFile(dir / "game", ChecksumLayout::kNintendo64,
                           Nintendo64Format(Nintendo64ByteOrder::kWordReversed)),
            Cksum(expected_n64));
}

// Files ending inside a word past the kernels' folding, and inside the second
// read piece: every byte with its partner in the file is exchanged, the others
// are taken as they lie.
TEST(RomChecksumNintendo64, LongDataEndingInsideAWord) {
  TempDir dir;
  // The data behind the boot code: the byte fed at p lies at p XOR `mask`
  // when that is inside it.
  const auto fed = [](const std::string& data, size_t mask) {
    std::string bytes = data;
    for (size_t p = 0; p < data.size(); ++p) {
      if ((p ^ mask) < data.size()) bytes[p] = data[p ^ mask];
    }
    return bytes;
  };
  for (size_t data_size :
       {size_t{257}, size_t{4096 + 2}, size_t{131072 + 3}, size_t{131072 + 301}}) {
    const std::string rom = RandomRom(1536 + data_size, 23);
    WriteFile(dir / "game", rom);
    const std::string data = rom.substr(1536);
    EXPECT_EQ(ChecksumOfFile(dir / "game", ChecksumLayout::kNintendo64,
                             Nintendo64Format(Nintendo64ByteOrder::kBigEndian)),
              Cksum(fed(data, 1)))
        << data_size;
    EXPECT_EQ(ChecksumOfFile(dir / "game", ChecksumLayout::kNintendo64,
                             Nintendo64Format(Nintendo64ByteOrder::kByteSwapped)),
              Cksum(data))
        << data_size;
    EXPECT_EQ(ChecksumOfFile(dir / "game", ChecksumLayout::kNintendo64,
                             Nintendo64Format(Nintendo64ByteOrder::kWordReversed)),
              Cksum(fed(data, 2)))
        << data_size;
  }
}

// Where a plain layout reads, as (start, length) in the file, for files of the
// given content.
TEST(RomChecksumPlain, StartAndLengthByLayout) {
  const std::string data = RandomRom(400000, 9);
  struct Case {
    const char* what;
    ChecksumLayout layout;
    int header;
    std::string file;
    size_t start;
    size_t length;
  } cases[] = {
      {"unknown, 32 KiB + 512", ChecksumLayout::kUnknown, 0, data.substr(0, 33280), 512, 32768},
      {"unknown, 20,000 bytes", ChecksumLayout::kUnknown, 0, data.substr(0, 20000), 0, 20000},
      {"unknown, 32 KiB", ChecksumLayout::kUnknown, 0, data.substr(0, 32768), 0, 32768},
      {"unknown, 33 KiB", ChecksumLayout::kUnknown, 0, data.substr(0, 33792), 0, 33792},
      {"unknown, 3 bytes", ChecksumLayout::kUnknown, 0, "NES", 0, 3},
      // Files read in several pieces, the first of which also gives the layout.
      {"unknown, 128 KiB", ChecksumLayout::kUnknown, 0, data.substr(0, 131072), 0, 131072},
      {"unknown, 128 KiB + 512", ChecksumLayout::kUnknown, 0, data.substr(0, 131584), 512, 131072},
      {"unknown, 300 KiB + 512", ChecksumLayout::kUnknown, 0, data.substr(0, 307712), 512, 307200},
      {"NES, 300 KiB", ChecksumLayout::kUnknown, 0, "NES\x1A" + data.substr(0, 307212), 16, 307200},
      {"NES", ChecksumLayout::kUnknown, 0, "NES\x1A" + data.substr(0, 40972), 16, 40960},
      {"NES, header only", ChecksumLayout::kUnknown, 0, std::string("NES\x1A") + "abc", 16, 0},
      {"LYNX", ChecksumLayout::kUnknown, 0, "LYNX" + data.substr(0, 60 + 2048 + 100), 64, 2048},
      {"code 9 counts as 0", static_cast<ChecksumLayout>(9), 0, data.substr(0, 33280), 512, 32768},
      {"code -1 counts as 0", static_cast<ChecksumLayout>(-1), 0, data.substr(0, 20000), 0, 20000},
      {"Game Boy", ChecksumLayout::kGameBoy, 0, data.substr(0, 32768), 512, 32256},
      {"Game Boy, copier", ChecksumLayout::kGameBoy, 512, data.substr(0, 33280), 1024, 32256},
      {"Nintendo 64", ChecksumLayout::kNintendo64, 512, data.substr(0, 9728), 1536, 8192},
      {"part file", ChecksumLayout::kPartFile, 512, data.substr(0, 16384), 0, 16384},
      {"part file, copier", ChecksumLayout::kPartFile, 0, data.substr(0, 16896), 512, 16384},
      {"SMD shorter than its header", ChecksumLayout::kGenesisSmd, 512, data.substr(0, 600), 768,
       0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "image", c.file);
    EXPECT_EQ(ChecksumOfFile(dir / "image", c.layout, Format(c.header)),
              Cksum(c.file.substr(std::min(c.start, c.file.size()), c.length)))
        << c.what;
  }
}

// The size is the one the caller measured; the file may have changed since.
TEST(RomChecksumPlain, SizeAsMeasuredLimitsTheData) {
  TempDir dir;
  const std::string data = RandomRom(8000, 10);
  WriteFile(dir / "image", data);
  // Measured shorter than the file now is: only that much counts.
  EXPECT_EQ(*Checksum(dir / "image", ChecksumLayout::kGameBoy, 3000, Format(0)),
            Cksum(data.substr(512, 2488)));
  // A size below the start leaves no limit: the data runs to the end.
  EXPECT_EQ(*Checksum(dir / "image", ChecksumLayout::kNintendo64, 1000, Format(0)),
            Cksum(data.substr(1536)));
  EXPECT_EQ(*Checksum(dir / "image", ChecksumLayout::kGameBoy, 600, Format(512)),
            Cksum(data.substr(1024)));
  EXPECT_EQ(*Checksum(dir / "image", ChecksumLayout::kUnknown, 3000, Format(0)),
            Cksum(data.substr(0, 3000)));
  // An unknown file's layout comes from its first four bytes whatever its size.
  const std::string nes = "NES\x1A" + data;
  WriteFile(dir / "nes", nes);
  EXPECT_EQ(*Checksum(dir / "nes", ChecksumLayout::kUnknown, 2, Format(0)), Cksum(nes.substr(16)));
  // Measured longer (the file shrank): what is there counts.
  EXPECT_EQ(*Checksum(dir / "image", ChecksumLayout::kSnesLoRom, 1 << 20, Format(0, 0x7FC0)),
            Cksum(data));
}

// The failure carries the message, which nothing prints here.
TEST(RomChecksumFailure, FileThatCannotBeOpened) {
  TempDir dir;
  const std::string missing = dir / "missing.smc";
  for (int code = 0; code <= 6; ++code) {
    const auto layout = static_cast<ChecksumLayout>(code);
    for (const std::string& path : {missing, dir.path()}) {
      testing::internal::CaptureStdout();
      const Result<uint32_t> result = Checksum(path, layout, 100000, Format(512, 0x81C0));
      std::fflush(stdout);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
      ASSERT_FALSE(result.ok()) << code;
      EXPECT_EQ(result.status().message(), "Could not open " + path + " for reading\n") << code;
    }
  }
  // A further part that no longer opens gives no checksum of fewer parts.
  WriteFile(dir / "GAME.1", RandomRom(0x8000, 14));
  const Result<uint32_t> fewer = SnesRomChecksum(
      RomFile{nullptr, dir / "GAME.1"}, SnesImage{0x8000, 0, 0x7FC0, {SplitPart{missing, 0x8000}}});
  ASSERT_FALSE(fewer.ok());
  EXPECT_EQ(fewer.status().message(), "Could not open file " + missing + "\n");
  // HiROM has never said so.
  const Result<uint32_t> hirom = Checksum(missing, ChecksumLayout::kSnesHiRom, 0, Format(0));
  ASSERT_FALSE(hirom.ok());
  EXPECT_EQ(hirom.status().message(), "");
}

TEST(RomChecksumFailure, ShortBlockGivesNoChecksum) {
  TempDir dir;
  const GenesisFiles files = GenesisFromRom(RandomRom(256 * 1024, 11));
  WriteFile(dir / "g.mgd", files.mgd);
  WriteFile(dir / "g.bin", files.bin);
  // The file is shorter now than when it was measured.
  for (const char* name : {"g.mgd", "g.bin"}) {
    const ChecksumLayout layout =
        std::string(name) == "g.mgd" ? ChecksumLayout::kGenesisMgd : ChecksumLayout::kGenesisBin;
    for (uint64_t size : {SizeOf(dir / name) + 16384, SizeOf(dir / name) * 2 + 512}) {
      const Result<uint32_t> result = Checksum(dir / name, layout, size, Format(0));
      ASSERT_FALSE(result.ok()) << name << size;
      EXPECT_EQ(result.status().message(), "") << name << size;
    }
  }
}

// A stream the caller opened already (and read from, here to its end) gives
// what the name gives, in every layout, and stays open.
TEST(RomChecksumStream, OpenStreamGivesWhatTheNameGives) {
  TempDir dir;
  const std::string rom = RandomRom(0x28000, 13);
  WriteFile(dir / "image", CopierHeader() + rom);
  WriteFile(dir / "GAMEA.SMC", rom.substr(0, 0x18000));
  WriteFile(dir / "GAMEB.SMC", CopierHeader() + rom.substr(0x18000));
  const std::string image = dir / "image";
  const std::string split = dir / "GAMEA.SMC";
  struct Case {
    std::string path;
    ChecksumLayout layout;
    DetectedFormat format;
  } cases[] = {
      {image, ChecksumLayout::kUnknown, Format(0)},
      {image, ChecksumLayout::kSnesLoRom, Format(512, 0x81C0)},
      {image, ChecksumLayout::kGenesisSmd, Format(512)},
      {image, ChecksumLayout::kGenesisMgd, Format(512)},
      {image, ChecksumLayout::kGenesisBin, Format(512)},
      {image, ChecksumLayout::kGameBoy, Format(512)},
      {image, ChecksumLayout::kNintendo64, Format(1536)},
      {image, ChecksumLayout::kPartFile, Format(512)},
      {split, ChecksumLayout::kSnesHiRom, Format(0, 0xFFC0)},
  };
  for (const Case& c : cases) {
    const uint32_t expected = *Checksum(c.path, c.layout, SizeOf(c.path), c.format);
    std::FILE* stream = std::fopen(c.path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    std::setvbuf(stream, nullptr, _IONBF, 0);
    unsigned char scratch[64];
    std::fseek(stream, 0, SEEK_END);
    EXPECT_EQ(std::fread(scratch, 1, sizeof scratch, stream), 0u);  // at the end, EOF set
    EXPECT_EQ(*Checksum(c.path, c.layout, SizeOf(c.path), c.format, stream), expected)
        << static_cast<int>(c.layout);
    EXPECT_EQ(std::fseek(stream, 0, SEEK_SET), 0) << "still open";
    std::fclose(stream);
  }
}

// Sizes are not cut to 32 bits: a size measured beyond 4 GiB is no small limit.
TEST(RomChecksumPlain, SizeBeyondFourGiB) {
  TempDir dir;
  const std::string data = RandomRom(40000, 12);
  WriteFile(dir / "image", data);
  const uint64_t four_gib = uint64_t{4} << 30;
  EXPECT_EQ(*Checksum(dir / "image", ChecksumLayout::kUnknown, four_gib + 1024, Format(0)),
            Cksum(data));
  EXPECT_EQ(*Checksum(dir / "image", ChecksumLayout::kSnesLoRom, four_gib + 100, Format(0, 0x7FC0)),
            Cksum(data.substr(0, 0x7F80) + data.substr(0x8000)));
}

}  // namespace
}  // namespace vorn

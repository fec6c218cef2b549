// What the family readers hand on: each image's ROM in cartridge order, piece
// by piece, whatever way its file stores it. The images come from the sample
// builders (tools/sample_images.h), which write one cartridge in each of its
// family's layouts on their own.
#include "ident/rom_pieces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ident/game_boy_rom.h"
#include "ident/genesis_rom.h"
#include "ident/nintendo64_rom.h"
#include "ident/snes_rom.h"
#include "refdata/rom_checksum.h"
#include "refdata/rom_digests.h"
#include "tests/support/nintendo64_images.h"
#include "tests/support/test_support.h"
#include "tools/sample_images.h"

namespace vorn {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The ROM of each file of an image, in cartridge order, as `read` hands it
// on to digests that hold the checksum of `wanted` (which says how far to
// read).
std::vector<std::string> CartridgeBytes(const ChecksumImage& wanted,
                                        const std::function<Status(RomDigests&)>& read) {
  RomDigests digests;
  digests.checksum.emplace(wanted);
  std::vector<std::string> parts;
  std::vector<unsigned char> scratch;
  digests.tap = [&](const RomPiece& piece) {
    if (parts.size() <= piece.part) parts.resize(piece.part + 1);
    EXPECT_EQ(piece.position, parts[piece.part].size()) << "pieces follow one another";
    const unsigned char* bytes = CartridgeOrderBytes(piece, scratch);
    parts[piece.part].append(reinterpret_cast<const char*>(bytes), piece.length);
  };
  const Status status = read(digests);
  EXPECT_TRUE(status.ok()) << status.message();
  return parts;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string all;
  for (const std::string& part : parts) all += part;
  return all;
}

TEST(RomPieces, GenesisSmdAndMgdGiveTheBinBytes) {
  TempDir dir;
  sample::WriteGenesisSamples(dir.path());
  const std::string bin = ReadFile(dir / "GENSAMPL.BIN");
  const std::string smd = ReadFile(dir / "GENSAMPL.SMD");  // behind a copier header
  const std::string mgd = ReadFile(dir / "GENSAMPL.MGD");
  ASSERT_EQ(smd.size(), 512 + bin.size());
  auto read = [&](const std::string& name, GenesisLayout layout, uint64_t header,
                  ChecksumLayout code, std::vector<SplitPart> parts = {}) {
    const GenesisImage image{layout, test::ReadFile(dir / name).size(), header, parts};
    return CartridgeBytes(ChecksumImage{code, image.size, header, 0}, [&](RomDigests& digests) {
      return ReadGenesisRom(RomFile{nullptr, dir / name}, image, digests);
    });
  };
  EXPECT_EQ(Joined(read("GENSAMPL.SMD", GenesisLayout::kSmd, 512, ChecksumLayout::kGenesisSmd)),
            bin);
  EXPECT_EQ(Joined(read("GENSAMPL.MGD", GenesisLayout::kMgd, 0, ChecksumLayout::kGenesisMgd)), bin);
  EXPECT_EQ(Joined(read("GENSAMPL.BIN", GenesisLayout::kBin, 0, ChecksumLayout::kGenesisBin)), bin);
  // Where the decoder reads each ROM byte of its header from.
  for (uint64_t address = 0; address < bin.size(); ++address) {
    ASSERT_EQ(smd[GenesisFileOffset(GenesisLayout::kSmd, 512, smd.size(), address)], bin[address]);
    ASSERT_EQ(mgd[GenesisFileOffset(GenesisLayout::kMgd, 0, mgd.size(), address)], bin[address]);
  }

  // The same SMD file cut into two parts after 8 blocks, the second behind a
  // copier header of its own.
  const size_t cut = 512 + 8 * 16384;
  WriteFile(dir / "GAME.1", smd.substr(0, cut));
  WriteFile(dir / "GAME.2", std::string(512, '\x77') + smd.substr(cut));
  const std::vector<std::string> parts =
      read("GAME.1", GenesisLayout::kSmd, 512, ChecksumLayout::kGenesisSmd,
           {SplitPart{dir / "GAME.2", 512 + smd.size() - cut}});
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], bin.substr(0, 8 * 16384));
  EXPECT_EQ(Joined(parts), bin);
}

TEST(RomPieces, Nintendo64InEveryByteOrderGivesBigEndianBytes) {
  TempDir dir;
  sample::WriteNintendo64Samples(dir.path());
  const std::string v64 = ReadFile(dir / "N64SAMPL.V64");  // byte-swapped
  auto read = [&](const std::string& name, Nintendo64ByteOrder order) {
    const uint64_t size = ReadFile(dir / name).size();
    return Joined(CartridgeBytes(
        ChecksumImage{ChecksumLayout::kNintendo64, size, 0, 0}, [&](RomDigests& digests) {
          return ReadNintendo64Rom(RomFile{nullptr, dir / name}, size, order, digests);
        }));
  };
  const std::string rom = read("N64SAMPL.V64", Nintendo64ByteOrder::kByteSwapped);
  ASSERT_EQ(rom.size(), v64.size());
  EXPECT_EQ(rom.substr(0, 4), "\x80\x37\x12\x40");  // every cartridge's first word
  EXPECT_EQ(v64.substr(0, 4), "\x37\x80\x40\x12");
  // The same ROM with each word reversed, and ending in two bytes of a word.
  const std::string reversed = test::Stored(rom, Nintendo64ByteOrder::kWordReversed);
  WriteFile(dir / "GAME.Z64", rom + "\x01\x02");
  WriteFile(dir / "GAME.N64", reversed + "\x01\x02");
  EXPECT_EQ(read("GAME.Z64", Nintendo64ByteOrder::kBigEndian), rom + "\x01\x02");
  // A byte whose place lies past the end of the file stays where it is.
  EXPECT_EQ(read("GAME.N64", Nintendo64ByteOrder::kWordReversed), rom + "\x01\x02");
}

TEST(RomPieces, SnesImagesLeaveTheirCopierHeadersOut) {
  TempDir dir;
  sample::WriteSnesSamples(dir.path());
  auto read = [&](const std::string& name, uint64_t header, uint64_t header_offset,
                  std::vector<SplitPart> parts = {}) {
    const SnesImage image{ReadFile(dir / name).size(), header, header_offset, parts};
    const ChecksumImage wanted{
        IsSnesHiRom(header_offset) ? ChecksumLayout::kSnesHiRom : ChecksumLayout::kSnesLoRom,
        image.size, header, header_offset};
    return CartridgeBytes(wanted, [&](RomDigests& digests) {
      return ReadSnesRom(RomFile{nullptr, dir / name}, image, digests);
    });
  };
  EXPECT_EQ(Joined(read("LOROM.SMC", 512, 0x81C0)), ReadFile(dir / "LOROM.SFC"));
  EXPECT_EQ(Joined(read("HIROM.SWC", 512, 0x101C0)), ReadFile(dir / "HIROM.SFC"));
  EXPECT_EQ(Joined(read("HIROM.SFC", 0, 0xFFC0)), ReadFile(dir / "HIROM.SFC"));
  // The parts of a split image, each behind its own copier header, in order.
  const std::string first = ReadFile(dir / "SPLIT.1");
  const std::string second = ReadFile(dir / "SPLIT.2");
  const std::vector<std::string> parts =
      read("SPLIT.1", 512, 0x81C0, {SplitPart{dir / "SPLIT.2", second.size()}});
  EXPECT_EQ(parts, (std::vector<std::string>{first.substr(512), second.substr(512)}));
}

TEST(RomPieces, GameBoyAndUnknownFiles) {
  TempDir dir;
  sample::WriteGameBoySamples(dir.path());
  const std::string with_header = ReadFile(dir / "POCKETH.GB");
  const uint64_t size = with_header.size();
  ASSERT_EQ(size % 32768, 512u);
  EXPECT_EQ(Joined(CartridgeBytes(
                ChecksumImage{ChecksumLayout::kGameBoy, size, 512, 0},
                [&](RomDigests& digests) {
                  return ReadGameBoyRom(RomFile{nullptr, dir / "POCKETH.GB"}, size, 512, digests);
                })),
            with_header.substr(512));
  // A file no decoder recognised is handed on as it lies, its header too.
  const std::string nes = "NES\x1A" + with_header.substr(0, 40972);
  WriteFile(dir / "GAME.NES", nes);
  EXPECT_EQ(Joined(CartridgeBytes(
                ChecksumImage{ChecksumLayout::kUnknown, nes.size(), 0, 0},
                [&](RomDigests& digests) {
                  return ReadUnknownFile(RomFile{nullptr, dir / "GAME.NES"}, nes.size(), digests);
                })),
            nes);
}

}  // namespace
}  // namespace vorn

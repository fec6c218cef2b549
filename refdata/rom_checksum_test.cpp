// The checksum of pieces of ROM, as the family readers hand them on: the
// pieces' sizes and forms change nothing. (The checksum of image files by
// layout code is tested with the readers, in ident/rom_checksum_test.cpp.)
#include "refdata/rom_checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "refdata/crc32.h"
#include "refdata/rom_piece.h"

namespace vorn {
namespace {

std::vector<unsigned char> RandomBytes(size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<unsigned char> bytes(length);
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
  return bytes;
}

uint32_t Cksum(const std::vector<unsigned char>& bytes) {
  return ~Crc32Bytewise(0, bytes.data(), bytes.size());
}

// The checksum of one part of `length` ROM bytes handed on as `pieces`, each
// given as (position, length).
uint32_t ChecksumOf(const ChecksumImage& image, uint64_t header,
                    const std::vector<std::pair<size_t, size_t>>& pieces,
                    const std::function<RomPiece(size_t position, size_t length)>& piece_at) {
  RomChecksum checksum(image);
  checksum.Begin({RomPart{image.size, header}});
  for (const auto& [position, length] : pieces) {
    if (position >= checksum.WantedEnd(0)) break;
    checksum.Take(piece_at(position, length));
  }
  const Result<uint32_t> result = checksum.Finish();
  EXPECT_TRUE(result.ok());
  return result.ok() ? *result : 0;
}

// Pieces of `size` bytes up to `total`, the last one shorter.
std::vector<std::pair<size_t, size_t>> Cut(size_t total, size_t size) {
  std::vector<std::pair<size_t, size_t>> pieces;
  for (size_t at = 0; at < total; at += size) pieces.push_back({at, std::min(size, total - at)});
  return pieces;
}

// Pieces of whole 32 KiB, from one to five of them, up to `total`.
std::vector<std::pair<size_t, size_t>> RandomCut(size_t total, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::pair<size_t, size_t>> pieces;
  for (size_t at = 0; at < total;) {
    const size_t size = std::min<size_t>(32768 * (1 + random() % 5), total - at);
    pieces.push_back({at, size});
    at += size;
  }
  return pieces;
}

// Where the layouts leave bytes out (the SNES header region, the first 512
// bytes of a Game Boy ROM, the Nintendo 64 boot code) a piece may end inside
// what is left out or inside what is taken.
TEST(RomChecksumPieces, HowTheRomIsCutChangesNothing) {
  const std::vector<unsigned char> rom = RandomBytes(5 * 65536 + 1000, 1);
  struct Case {
    const char* what;
    ChecksumImage image;
    unsigned order_mask;
  } cases[] = {
      {"SNES LoROM", {ChecksumLayout::kSnesLoRom, rom.size(), 0, 0x7FC0}, 0},
      {"Game Boy", {ChecksumLayout::kGameBoy, rom.size(), 0, 0}, 0},
      {"Nintendo 64, big-endian", {ChecksumLayout::kNintendo64, rom.size(), 0, 0}, 0},
      {"Nintendo 64, reversed words", {ChecksumLayout::kNintendo64, rom.size(), 0, 0}, 3},
      {"unknown", {ChecksumLayout::kUnknown, rom.size(), 0, 0}, 0},
  };
  auto in_order = [&](unsigned mask) {
    return [&rom, mask](size_t position, size_t length) {
      RomPiece piece;
      piece.position = position;
      piece.length = length;
      piece.bytes = rom.data() + position;
      piece.order_mask = mask;
      return piece;
    };
  };
  for (const Case& c : cases) {
    const uint32_t whole = ChecksumOf(c.image, 0, {{0, rom.size()}}, in_order(c.order_mask));
    EXPECT_EQ(ChecksumOf(c.image, 0, Cut(rom.size(), 32768), in_order(c.order_mask)), whole)
        << c.what;
    EXPECT_EQ(ChecksumOf(c.image, 0, RandomCut(rom.size(), 2), in_order(c.order_mask)), whole)
        << c.what;
  }
  // What the SNES LoROM layout leaves out, and the byte-swapped order of the
  // Nintendo 64 one.
  std::vector<unsigned char> lorom = rom;
  lorom.erase(lorom.begin() + 0x7F80, lorom.begin() + 0x8000);
  EXPECT_EQ(ChecksumOf(cases[0].image, 0, Cut(rom.size(), 32768), in_order(0)), Cksum(lorom));
  std::vector<unsigned char> swapped(rom.begin() + 1536, rom.end());
  for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  EXPECT_EQ(ChecksumOf(cases[2].image, 0, Cut(rom.size(), 32768), in_order(0)), Cksum(swapped));
}

// One Genesis ROM handed on as SMD blocks, as MGD halves and in order gives
// the checksum of its SMD block arrangement, whatever the pieces' sizes.
TEST(RomChecksumPieces, GenesisFormsGiveOneChecksum) {
  const size_t blocks = 20;
  const std::vector<unsigned char> smd = RandomBytes(blocks * kGenesisBlockSize, 3);
  std::vector<unsigned char> odd, even;  // the halves of an MGD file
  for (size_t b = 0; b < blocks; ++b) {
    const auto block = smd.begin() + static_cast<long>(b * kGenesisBlockSize);
    odd.insert(odd.end(), block, block + kGenesisHalfBlock);
    even.insert(even.end(), block + kGenesisHalfBlock, block + kGenesisBlockSize);
  }
  auto smd_piece = [&](size_t position, size_t length) {
    RomPiece piece;
    piece.position = position;
    piece.length = length;
    piece.form = PieceForm::kGenesisBlocks;
    piece.odd = smd.data() + position;
    piece.even = piece.odd + kGenesisHalfBlock;
    piece.stride = kGenesisBlockSize;
    return piece;
  };
  auto mgd_piece = [&](size_t position, size_t length) {
    RomPiece piece = smd_piece(position, length);
    piece.odd = odd.data() + position / 2;
    piece.even = even.data() + position / 2;
    piece.stride = kGenesisHalfBlock;
    return piece;
  };
  std::vector<unsigned char> scratch;
  const std::vector<unsigned char> bin = [&] {
    const RomPiece whole = smd_piece(0, smd.size());
    const unsigned char* bytes = CartridgeOrderBytes(whole, scratch);
    return std::vector<unsigned char>(bytes, bytes + smd.size());
  }();
  auto bin_piece = [&](size_t position, size_t length) {
    RomPiece piece;
    piece.position = position;
    piece.length = length;
    piece.bytes = bin.data() + position;
    return piece;
  };
  // ROM addresses 0x000 to 0x1FF: the first 256 bytes of each half of the
  // first block.
  std::vector<unsigned char> taken(smd.begin() + 256, smd.begin() + 8192);
  taken.insert(taken.end(), smd.begin() + 8192 + 256, smd.end());
  const uint32_t expected = Cksum(taken);
  const uint64_t size = smd.size();
  for (const auto& pieces : {Cut(size, 131072), RandomCut(size, 4)}) {
    EXPECT_EQ(ChecksumOf({ChecksumLayout::kGenesisSmd, size, 0, 0}, 0, pieces, smd_piece),
              expected);
    EXPECT_EQ(ChecksumOf({ChecksumLayout::kGenesisMgd, size, 0, 0}, 0, pieces, mgd_piece),
              expected);
    EXPECT_EQ(ChecksumOf({ChecksumLayout::kGenesisBin, size, 0, 0}, 0, pieces, bin_piece),
              expected);
  }
}

// Genesis MGD and BIN take the whole blocks that the measured size promises:
// fewer is no checksum, and bytes past them are not taken.
TEST(RomChecksumPieces, GenesisBlockLayoutsWantTheWholeBlocksOfTheSize) {
  const std::vector<unsigned char> rom = RandomBytes(4 * kGenesisBlockSize, 5);
  for (ChecksumLayout layout : {ChecksumLayout::kGenesisMgd, ChecksumLayout::kGenesisBin}) {
    RomChecksum checksum({layout, 512 + 3 * kGenesisBlockSize + 100, 512, 0});
    checksum.Begin({RomPart{512 + 3 * kGenesisBlockSize + 100, 512}});
    EXPECT_EQ(checksum.WantedEnd(0), 3 * kGenesisBlockSize);
    RomPiece piece;
    piece.length = 2 * kGenesisBlockSize;
    piece.bytes = rom.data();
    checksum.Take(piece);
    const Result<uint32_t> short_of_a_block = checksum.Finish();
    ASSERT_FALSE(short_of_a_block.ok());
    EXPECT_EQ(short_of_a_block.status().message(), "");
  }
}

}  // namespace
}  // namespace vorn

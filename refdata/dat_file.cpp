/*
 * Stores a DAT's text in large blocks and turns a rom's packed attributes back into keys and
 * values. DatBuilder::AddRom writes them into space from Room, with a two-byte mark in place of a
 * whole hex digest. RomAttributes spells such a digest out again from the rom's binary field, so
 * changing that field changes the attribute read back.
 */
#include "refdata/dat_file.h"

#include <cstring>

namespace vorn {
namespace {

// Large enough that a DAT of 100,000 roms needs a few dozen blocks, small
// enough that a DAT of a few games wastes little.
constexpr size_t kTextBlock = size_t{256} << 10;

template <size_t N>
std::string HexOf(const std::array<uint8_t, N>& digest, const char* digits) {
  std::string text(2 * N, '0');
  for (size_t i = 0; i < N; ++i) {
    text[2 * i] = digits[digest[i] >> 4];
    text[2 * i + 1] = digits[digest[i] & 15];
  }
  return text;
}

// The value that the mark `letter` stands for in the attributes of `rom`.
std::string MarkedValue(const DatRom& rom, char letter) {
  const bool upper = letter >= 'A' && letter <= 'Z';
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  switch (upper ? static_cast<char>(letter - 'A' + 'a') : letter) {
    case 'c': {
      std::string text(8, '0');
      // Digit i counts from the right: for 0x1A, i = 0 puts A in text[7], i = 1 puts 1 in text[6],
      // and the rest stay zeros.
      for (size_t i = 0; i < 8; ++i) text[7 - i] = digits[rom.crc32.value_or(0) >> 4 * i & 15];
      return text;
    }
    case 'm': return HexOf(rom.md5.value_or(Md5Digest{}), digits);
    case 's': return HexOf(rom.sha1.value_or(Sha1Digest{}), digits);
    case 'h': return HexOf(rom.sha256.value_or(Sha256Digest{}), digits);
    default: return {};
  }
}

}  // namespace

char* DatText::Room(size_t size) {
  if (size > room_) {
    // What is left of the previous block is given up. Earlier blocks never move, so views into
    // them stay valid as blocks_ grows.
    const size_t block = size > kTextBlock ? size : kTextBlock;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(block));
    end_ = blocks_.back().get();
    room_ = block;
  }
  char* room = end_;
  end_ += size;
  room_ -= size;
  return room;
}

std::string_view DatText::Keep(std::string_view text) {
  if (text.empty()) return {};
  char* kept = Room(text.size());
  std::memcpy(kept, text.data(), text.size());
  return {kept, text.size()};
}

std::span<const DatRom> RomsOf(const DatFile& dat, const DatGame& game) {
  return std::span<const DatRom>(dat.roms).subspan(game.first_rom, game.rom_count);
}

std::vector<RomAttribute> RomAttributes(const DatRom& rom) {
  std::vector<RomAttribute> attributes;
  std::string_view rest = rom.attributes;
  while (!rest.empty()) {
    const size_t key_end = rest.find('\0');
    const size_t value_end = rest.find('\0', key_end + 1);
    std::string_view value = rest.substr(key_end + 1, value_end - key_end - 1);
    RomAttribute attribute{rest.substr(0, key_end), {}};
    // A literal value that starts with \x01 was stored with a second one in front, so \x01 and
    // then another byte can only be a mark.
    if (value.starts_with('\x01') && value.size() > 1 && value[1] != '\x01') {
      attribute.value = MarkedValue(rom, value[1]);
    } else {
      if (value.starts_with('\x01')) value.remove_prefix(1);
      attribute.value = std::string(value);
    }
    attributes.push_back(std::move(attribute));
    rest.remove_prefix(value_end + 1);
  }
  return attributes;
}

}  // namespace vorn

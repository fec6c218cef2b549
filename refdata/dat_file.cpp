#include "refdata/dat_file.h"

#include <cstring>

namespace vorn {
namespace {

// Large enough that a DAT of 100,000 roms needs a few dozen blocks, small
// enough that a DAT of a few games wastes little.
constexpr size_t kTextBlock = size_t{256} << 10;

}  // namespace

std::string_view DatText::Keep(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > room_) {
    const size_t size = text.size() > kTextBlock ? text.size() : kTextBlock;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    end_ = blocks_.back().get();
    room_ = size;
  }
  char* kept = end_;
  std::memcpy(kept, text.data(), text.size());
  end_ += text.size();
  room_ -= text.size();
  return {kept, text.size()};
}

std::span<const DatRom> RomsOf(const DatFile& dat, const DatGame& game) {
  return std::span<const DatRom>(dat.roms).subspan(game.first_rom, game.rom_count);
}

std::vector<DatAttribute> RomAttributes(const DatRom& rom) {
  std::vector<DatAttribute> attributes;
  std::string_view rest = rom.attributes;
  while (!rest.empty()) {
    const size_t key_end = rest.find('\0');
    const size_t value_end = rest.find('\0', key_end + 1);
    attributes.push_back(
        {rest.substr(0, key_end), rest.substr(key_end + 1, value_end - key_end - 1)});
    rest.remove_prefix(value_end + 1);
  }
  return attributes;
}

}  // namespace vorn

// A DAT file as it was read: the list of known dumps that collectors audit
// against (Logiqx XML or clrmamepro text). Each game has its roms; each rom
// lists what it lists of size, CRC-32, MD5, SHA-1 and SHA-256, and keeps
// every attribute as the source gave it, so that a DAT written from these
// games says what the source said.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "refdata/digest_arrays.h"

namespace vorn {

// One attribute of a rom as a reader meets it: its key and its value,
// entities decoded.
struct DatAttribute {
  std::string_view key;
  std::string_view value;
};

// One attribute of a rom as the source gave it (RomAttributes).
struct RomAttribute {
  std::string_view key;
  std::string value;
};

struct DatRom {
  std::string_view name;  // empty when the rom has none (libretro's)
  std::optional<uint64_t> size;
  std::optional<uint32_t> crc32;
  std::optional<Md5Digest> md5;
  std::optional<Sha1Digest> sha1;
  std::optional<Sha256Digest> sha256;
  bool nodump = false;  // known not to have been dumped: nobody can have it
  uint32_t game = 0;    // its game, an index into DatFile::games
  // The attributes in the source's order, encoded as "key\0value\0..."
  // (neither format can hold a NUL byte): read them with RomAttributes. The
  // value of the CRC-32 or digest above, when the source wrote it in full in
  // hex digits of one case, is kept as a mark: 0x01 and a letter that says
  // which it is and in which case; a value that begins with 0x01 is kept
  // with one more in front.
  std::string_view attributes;
};

struct DatGame {
  std::string_view name;
  std::string_view description;  // empty when the source gives none
  uint32_t first_rom = 0;        // its roms: DatFile::roms[first_rom, first_rom + rom_count)
  uint32_t rom_count = 0;
};

// Text that stays where it is while more is added: the names and attributes
// of a DAT's games and roms point into it.
class DatText {
 public:
  // A copy of `text` that lives as long as this object (and its moves).
  std::string_view Keep(std::string_view text);
  // Room for `size` bytes (at least 1) that live as long as this object.
  char* Room(size_t size);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t room_ = 0;  // bytes left at the end of the last block
  char* end_ = nullptr;
};

struct DatFile {
  std::string name;            // the header's name; the file's name when the header has none
  std::string source;          // how messages name it: its path (and the archive member)
  std::vector<DatGame> games;  // in the DAT's order
  std::vector<DatRom> roms;    // game by game, each game's in the DAT's order
  DatText text;                // holds every name and attribute above

  DatFile() = default;
  DatFile(DatFile&&) = default;
  DatFile& operator=(DatFile&&) = default;
  DatFile(const DatFile&) = delete;
  DatFile& operator=(const DatFile&) = delete;
};

// The roms of `game`, a game of `dat`.
std::span<const DatRom> RomsOf(const DatFile& dat, const DatGame& game);

// The attributes of `rom`, in the source's order.
std::vector<RomAttribute> RomAttributes(const DatRom& rom);

}  // namespace vorn

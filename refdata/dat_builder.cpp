#include "refdata/dat_builder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "refdata/text_clean.h"

namespace vorn {
namespace {

// What each byte is as a hex digit: its value, with kLowerLetter or
// kUpperLetter for the letters a-f and A-F; kNoDigit for every other byte. A
// table: a DAT of 100,000 roms holds more than ten million digits.
constexpr uint8_t kLowerLetter = 0x10;
constexpr uint8_t kUpperLetter = 0x20;
constexpr uint8_t kNoDigit = 0x80;
struct HexDigits {
  uint8_t values[256];
  constexpr HexDigits() : values() {
    for (int c = 0; c < 256; ++c) {
      values[c] = c >= '0' && c <= '9'   ? static_cast<uint8_t>(c - '0')
                  : c >= 'a' && c <= 'f' ? static_cast<uint8_t>(c - 'a' + 10 + kLowerLetter)
                  : c >= 'A' && c <= 'F' ? static_cast<uint8_t>(c - 'A' + 10 + kUpperLetter)
                                         : kNoDigit;
    }
  }
};
constexpr HexDigits kHexDigits;

inline uint8_t HexDigit(char c) { return kHexDigits.values[static_cast<unsigned char>(c)]; }

// A key compared with a known lower-case key of its length, case ignored.
inline bool SameKey(std::string_view key, std::string_view known) {
  for (size_t i = 0; i < known.size(); ++i) {
    if (LowerAscii(key[i]) != known[i]) return false;
  }
  return true;
}

// The keys of a rom's attributes that say something of it.
enum class RomKey { kOther, kName, kSize, kCrc, kMd5, kSha1, kSha256, kFlags, kNodump };

RomKey RomKeyOf(std::string_view key) {
  switch (key.size()) {
    case 3:
      if (SameKey(key, "crc")) return RomKey::kCrc;
      if (SameKey(key, "md5")) return RomKey::kMd5;
      break;
    case 4:
      if (SameKey(key, "name")) return RomKey::kName;
      if (SameKey(key, "size")) return RomKey::kSize;
      if (SameKey(key, "sha1")) return RomKey::kSha1;
      break;
    case 5:
      if (SameKey(key, "flags")) return RomKey::kFlags;
      break;
    case 6:
      if (SameKey(key, "sha256")) return RomKey::kSha256;
      if (SameKey(key, "status")) return RomKey::kFlags;
      if (SameKey(key, "nodump")) return RomKey::kNodump;
      break;
    default: break;
  }
  return RomKey::kOther;
}

// The mark that keeps a whole hex value of the field whose mark is `mark`
// (in lower case), the letters of the value being of the cases `letters`
// (kLowerLetter, kUpperLetter): `mark` for letters in lower case, in upper
// case for letters in upper case; 0 for both cases, kept as they are.
char MarkOf(uint8_t letters, char mark) {
  if (letters == (kLowerLetter | kUpperLetter)) return 0;
  return letters == kUpperLetter ? static_cast<char>(mark - 'a' + 'A') : mark;
}

// A digest in hex digits; `letters` gets the cases of its letters.
template <size_t N>
bool ParseDigest(std::string_view text, std::array<uint8_t, N>& digest, uint8_t& letters) {
  if (text.size() != 2 * N) return false;
  uint8_t seen = 0;
  for (size_t i = 0; i < N; ++i) {
    const uint8_t high = HexDigit(text[2 * i]);
    const uint8_t low = HexDigit(text[2 * i + 1]);
    seen |= high | low;
    digest[i] = static_cast<uint8_t>((high & 15) << 4 | (low & 15));
  }
  letters = seen & (kLowerLetter | kUpperLetter);
  return (seen & kNoDigit) == 0;
}

// Some tools drop a CRC's leading zeros: one to eight hex digits.
bool ParseCrc(std::string_view text, uint32_t& crc, uint8_t& letters) {
  if (text.empty() || text.size() > 8) return false;
  uint8_t seen = 0;
  crc = 0;
  for (char c : text) {
    const uint8_t digit = HexDigit(c);
    seen |= digit;
    crc = crc << 4 | (digit & 15u);
  }
  letters = seen & (kLowerLetter | kUpperLetter);
  return (seen & kNoDigit) == 0;
}

bool ParseSize(std::string_view text, uint64_t& size) {
  if (text.empty()) return false;
  size = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
    if (size > kMost / 10 || (size == kMost / 10 && digit > kMost % 10)) return false;
    size = size * 10 + digit;
  }
  return true;
}

std::string Quoted(std::string_view text) {
  constexpr size_t kShown = 80;
  std::string shown(text.substr(0, CharacterBoundary(text, kShown)));
  if (shown.size() < text.size()) shown += "...";
  return "\"" + shown + "\"";
}

std::string_view TrimmedSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

Status DatReadFailure(std::string_view source, std::string_view detail) {
  return Status::Failure("Could not read DAT file " + MessageText(source) + ": " +
                         MessageText(detail) + "\n");
}

std::string OnLine(uint64_t line) { return " on line " + std::to_string(line); }

DatBuilder::DatBuilder(const DatOrigin& origin) : file_name_(origin.file_name) {
  dat_.source = std::string(origin.source);
}

void DatBuilder::Expect(uint64_t size) {
  // No-Intro's DATs give about 400 bytes to a game of one rom, MAME's far
  // more; a DAT that gives less grows as it must.
  constexpr uint64_t kBytesPerRom = 256;
  constexpr uint64_t kMostExpected = uint64_t{1} << 20;
  const size_t roms = static_cast<size_t>(std::min(size / kBytesPerRom, kMostExpected));
  dat_.roms.reserve(roms);
  dat_.games.reserve(roms);
}

void DatBuilder::SetHeaderName(std::string_view name) {
  if (header_name_.empty()) header_name_ = std::string(TrimmedSpace(name));
}

void DatBuilder::StartGame() {
  DatGame game;
  game.first_rom = static_cast<uint32_t>(dat_.roms.size());
  dat_.games.push_back(game);
  game_has_name_ = false;
  game_has_description_ = false;
  game_name_kept_ = false;
}

void DatBuilder::SetGameName(std::string_view name) {
  if (game_has_name_ || name.empty()) return;
  game_name_.assign(name);
  game_has_name_ = true;
}

void DatBuilder::SetGameDescription(std::string_view description) {
  if (game_has_description_) return;
  game_description_.assign(TrimmedSpace(description));
  game_has_description_ = true;
}

std::string DatBuilder::AddRom(const std::vector<DatAttribute>& attributes) {
  if (dat_.roms.size() >= std::numeric_limits<uint32_t>::max()) return "too many roms";
  DatRom rom;
  rom.game = static_cast<uint32_t>(dat_.games.size() - 1);
  marks_.assign(attributes.size(), 0);
  size_t name_index = attributes.size();
  unsigned keys_met = 0;  // bit k: a key of RomKey k was met
  for (size_t i = 0; i < attributes.size(); ++i) {
    const std::string_view key = attributes[i].key;
    const std::string_view value = attributes[i].value;
    const RomKey known = RomKeyOf(key);
    if (known == RomKey::kOther) continue;
    // A key given again says nothing more: the first is the one a fixdat
    // writes back. Of a field given under keys that differ in case, the first
    // that lists something counts.
    const unsigned bit = 1u << static_cast<unsigned>(known);
    bool repeated = false;
    if ((keys_met & bit) != 0) {
      for (size_t j = 0; j < i && !repeated; ++j) repeated = attributes[j].key == key;
    }
    keys_met |= bit;
    if (repeated) continue;
    uint8_t letters = 0;
    auto first = [&](auto& field) { return !field.has_value() && !value.empty(); };
    // A digest from the first value that lists one, kept as a mark; false
    // when the value is no digest.
    auto take_digest = [&](auto& field, char mark) {
      if (!first(field)) return true;
      typename std::remove_reference_t<decltype(field)>::value_type digest;
      if (!ParseDigest(value, digest, letters)) return false;
      field = digest;
      marks_[i] = MarkOf(letters, mark);
      return true;
    };
    auto wrong = [&](const char* what) {
      return "the " + std::string(what) + " " + Quoted(value) + " of a rom is not " +
             (known == RomKey::kSize ? "a number" : "a digest in hexadecimal");
    };
    switch (known) {
      case RomKey::kName:
        if (name_index == attributes.size()) name_index = i;
        break;
      case RomKey::kSize: {
        uint64_t size = 0;
        if (!first(rom.size)) break;
        if (!ParseSize(value, size)) return wrong("size");
        rom.size = size;
        break;
      }
      case RomKey::kCrc: {
        uint32_t crc = 0;
        if (!first(rom.crc32)) break;
        if (!ParseCrc(value, crc, letters)) return wrong("CRC-32");
        rom.crc32 = crc;
        if (value.size() == 8) marks_[i] = MarkOf(letters, 'c');
        break;
      }
      case RomKey::kMd5:
        if (!take_digest(rom.md5, 'm')) return wrong("MD5");
        break;
      case RomKey::kSha1:
        if (!take_digest(rom.sha1, 's')) return wrong("SHA-1");
        break;
      case RomKey::kSha256:
        if (!take_digest(rom.sha256, 'h')) return wrong("SHA-256");
        break;
      case RomKey::kFlags:
        // status="nodump" (Logiqx), flags nodump (clrmamepro)
        if (EqualsIgnoringCase(value, "nodump")) rom.nodump = true;
        break;
      case RomKey::kNodump:
        if (value.empty()) rom.nodump = true;  // a bare flag of clrmamepro text
        break;
      case RomKey::kOther: break;
    }
  }
  // The attributes, encoded as DatRom says, straight into the DAT's text.
  size_t size = 0;
  for (size_t i = 0; i < attributes.size(); ++i) {
    const std::string_view value = attributes[i].value;
    size += attributes[i].key.size() + 2 +
            (marks_[i] != 0 ? 2 : value.size() + (value.starts_with('\x01') ? 1 : 0));
  }
  char* at = size == 0 ? nullptr : dat_.text.Room(size);
  rom.attributes = {at, size};
  auto put = [&](std::string_view text) {
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  for (size_t i = 0; i < attributes.size(); ++i) {
    const std::string_view value = attributes[i].value;
    put(attributes[i].key);
    *at++ = '\0';
    if (marks_[i] != 0) {
      *at++ = '\x01';
      *at++ = marks_[i];
    } else {
      if (value.starts_with('\x01')) *at++ = '\x01';
      if (i == name_index) rom.name = {at, value.size()};
      put(value);
    }
    *at++ = '\0';
  }
  // Most roms are named as their game is, and an extension: the game's name
  // is kept as the start of the rom's.
  if (game_has_name_ && !game_name_kept_ && rom.name.starts_with(game_name_)) {
    dat_.games.back().name = rom.name.substr(0, game_name_.size());
    game_name_kept_ = true;
  }
  dat_.roms.push_back(rom);
  ++dat_.games.back().rom_count;
  return {};
}

std::string DatBuilder::FinishGame() {
  if (!game_has_name_) return "a game has no name";
  DatGame& game = dat_.games.back();
  if (!game_name_kept_) game.name = dat_.text.Keep(game_name_);
  // Most descriptions repeat the game's name: kept once.
  if (game_has_description_) {
    game.description =
        game_description_ == game.name ? game.name : dat_.text.Keep(game_description_);
  }
  return {};
}

DatFile DatBuilder::Finish() && {
  dat_.name = header_name_.empty() ? file_name_ : header_name_;
  return std::move(dat_);
}

}  // namespace vorn

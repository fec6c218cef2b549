#include "ident/detect_format.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "scan/listing_text.h"

namespace vorn {

namespace {

// Every probe lies in the first 0x101E0 bytes: the last SNES header block
// (behind a copier header) ends there. One read of that much serves them all.
constexpr size_t kProbeSpan = 0x101C0 + 32;

// The bytes of the file's beginning that the probes look at.
struct ProbeWindow {
  const unsigned char* bytes;
  size_t length;  // less than kProbeSpan when the file is shorter

  // Whether `count` bytes at `position` lie inside the file and equal `expected`.
  bool Holds(size_t position, const char* expected, size_t count) const {
    return position + count <= length && std::memcmp(bytes + position, expected, count) == 0;
  }
  bool Has(size_t position, size_t count) const { return position + count <= length; }
};

// The checksum complement and the checksum of an SNES header add up to
// 0xFFFF; the stored checksum is not compared with the data.
bool IsChecksumPair(const ProbeWindow& window, size_t position) {
  if (!window.Has(position, 4)) return false;
  const unsigned char* b = window.bytes + position;
  unsigned sum = b[0] + 256u * b[1] + b[2] + 256u * b[3];
  return (sum & 0xFFFFu) == 0xFFFFu;
}

bool IsPlausibleAt(const ProbeWindow& window, size_t position) {
  return window.Has(position, 32) && IsPlausibleSnesHeader(window.bytes + position);
}

bool IsTitleCharacter(unsigned char c) {
  if (c >= 0xA5 && c <= 0xDF) return true;  // half-width katakana
  if (c < 0x20 || c > 0x7E) return false;
  return c != '\\' && c != '_' && c != '`' && c != '|' && c != '~';
}

template <size_t N>
bool IsOneOf(unsigned char value, const std::array<unsigned char, N>& accepted) {
  for (unsigned char a : accepted) {
    if (a == value) return true;
  }
  return false;
}

// The ROM type codes and ROM size codes that a plausible header may hold; the
// decoder names a few ROM types more than are accepted here.
constexpr std::array<unsigned char, 9> kAcceptedRomTypes = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x13, 0xE3, 0xF6,
};
constexpr std::array<unsigned char, 7> kAcceptedRomSizes = {
    0x00, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
};

}  // namespace

bool IsPlausibleSnesHeader(const unsigned char* block) {
  // The title's first 20 bytes; its 21st is not looked at.
  int title_characters = 0;
  for (size_t i = 0; i < 20; ++i) {
    if (IsTitleCharacter(block[i])) ++title_characters;
  }
  if (title_characters < 15) return false;
  if (!IsOneOf(block[0x16], kAcceptedRomTypes)) return false;  // ROM type
  if (!IsOneOf(block[0x17], kAcceptedRomSizes)) return false;  // ROM size
  if (block[0x18] > 0x05) return false;                        // SRAM size
  if (block[0x19] > 0x0D) return false;                        // country
  return true;
}

int DetectFormat(const std::string& path, DetectedFormat& format) {
  std::FILE* file = OpenRegularFile(path);
  if (file == nullptr) {
    std::printf("Could not open file %s\n", Printable(path).c_str());
    format.kind = kUnrecognised;
    return format.kind;
  }
  // Unbuffered: the one read below goes straight into the window.
  std::setvbuf(file, nullptr, _IONBF, 0);
  static std::array<unsigned char, kProbeSpan> buffer;
  ProbeWindow window{buffer.data(), std::fread(buffer.data(), 1, buffer.size(), file)};
  std::fclose(file);

  format.copier_header_size = 0;
  auto found = [&format](int kind, int copier_header_size) {
    format.kind = kind;
    format.copier_header_size = copier_header_size;
    return kind;
  };
  auto found_snes = [&format, &found](int copier_header_size, uint32_t header_offset) {
    format.snes_header_offset = header_offset;
    return found(kSnes, copier_header_size);
  };

  // Genesis, interleaved: the odd bytes "EA" or the even bytes "SG" of "SEGA".
  if (window.Holds(0x280, "EA", 2)) return found(kGenesisInterleaved, 512);
  if (window.Holds(0x080, "EA", 2)) return found(kGenesisInterleaved, 0);
  if (window.Holds(0x080, "SG", 2)) return found(kGenesisInterleaved, 0);
  if (window.Holds(0x280, "SG", 2)) return found(kGenesisInterleaved, 512);
  // Genesis, plain: "SEGA" at 0x100 of the image.
  if (window.Holds(0x100, "SEG", 3)) return found(kGenesisPlain, 0);
  if (window.Holds(0x300, "SEG", 3)) return found(kGenesisPlain, 512);
  // Game Boy: the entry point (no-operation, jump), then the logo's first bytes.
  if (window.Holds(0x100, "\x00\xC3", 2)) return found(kGameBoyImage, 0);
  if (window.Holds(0x300, "\x00\xC3", 2)) return found(kGameBoyImage, 512);
  if (window.Holds(0x104, "\xCE\xED", 2)) return found(kGameBoyImage, 0);
  if (window.Holds(0x304, "\xCE\xED", 2)) return found(kGameBoyImage, 512);
  // SNES by the checksum pair: behind a copier header first, LoROM before HiROM.
  if (IsChecksumPair(window, 0x81DC)) return found_snes(512, 0x81C0);
  if (IsChecksumPair(window, 0x101DC)) return found_snes(512, 0x101C0);
  if (IsChecksumPair(window, 0x7FDC)) return found_snes(0, 0x7FC0);
  if (IsChecksumPair(window, 0xFFDC)) return found_snes(0, 0xFFC0);
  // SNES by a plausible header block: LoROM first, behind a copier header first.
  if (IsPlausibleAt(window, 0x81C0)) return found_snes(512, 0x81C0);
  if (IsPlausibleAt(window, 0x7FC0)) return found_snes(0, 0x7FC0);
  if (IsPlausibleAt(window, 0x101C0)) return found_snes(512, 0x101C0);
  if (IsPlausibleAt(window, 0xFFC0)) return found_snes(0, 0xFFC0);
  // Nintendo 64, its 16-bit words byte-swapped; the ROM data follows 1536 bytes.
  if (window.Holds(0x000, "\x37\x80\x40\x12", 4)) return found(kNintendo64Image, 1536);

  format.kind = kUnrecognised;
  return format.kind;
}

}  // namespace vorn

#include "ident/detect_format.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "listing/listing_text.h"
#include "platform/owned_file.h"
#include "platform/platform.h"
#include "platform/positioned_read.h"

namespace vorn {

namespace {

// The probes look at three stretches of the file's beginning: its first 0x308
// bytes (Genesis, Game Boy, Nintendo 64) and the SNES header blocks behind no
// copier header and behind one, at the end of the first 32 KiB (0x7FC0 and
// 0x81C0) and of the first 64 KiB (0xFFC0 and 0x101C0). Only what a file of
// that kind needs is read.
constexpr size_t kHeadSpan = 0x308;
constexpr size_t kLoRomStart = 0x7FC0;
constexpr size_t kHiRomStart = 0xFFC0;
constexpr size_t kSnesSpan = 0x200 + 32;  // both header blocks of one layout

// A stretch of the file from `start`, as read: `length` falls short of the
// stretch where the file ends inside it.
struct Stretch {
  size_t start = 0;
  const unsigned char* bytes = nullptr;
  size_t length = 0;
};

// The bytes of the file's beginning that the probes look at.
struct ProbeWindow {
  std::array<Stretch, 3> stretches;

  // The `count` bytes at `position`, or null when they do not all lie inside
  // the file.
  const unsigned char* At(size_t position, size_t count) const {
    for (const Stretch& stretch : stretches) {
      if (position >= stretch.start && position + count <= stretch.start + stretch.length) {
        return stretch.bytes + (position - stretch.start);
      }
    }
    return nullptr;
  }
  // Whether `count` bytes at `position` lie inside the file and equal `expected`.
  bool Holds(size_t position, const char* expected, size_t count) const {
    const unsigned char* bytes = At(position, count);
    return bytes != nullptr && std::memcmp(bytes, expected, count) == 0;
  }
};

// How many of a stretch's `capacity` bytes from `start` lie inside a file of
// `size` bytes: no more are asked for, so a short file is read in one go.
size_t InsideFile(size_t start, size_t capacity, uint64_t size) {
  if (size <= start) return 0;
  return size - start < capacity ? static_cast<size_t>(size - start) : capacity;
}

// The stretch of `capacity` bytes from `start` of a stream that stands at its
// beginning, read into `bytes`.
Stretch ReadStretch(std::FILE* file, uint64_t size, size_t start, unsigned char* bytes,
                    size_t capacity) {
  Stretch stretch{start, bytes, 0};
  capacity = InsideFile(start, capacity, size);
  if (start == 0 || std::fseek(file, static_cast<long>(start), SEEK_SET) == 0) {
    stretch.length = std::fread(bytes, 1, capacity, file);
  }
  return stretch;
}

// The same from an open file's descriptor, by position.
Stretch ReadStretch(int descriptor, uint64_t size, size_t start, unsigned char* bytes,
                    size_t capacity) {
  return {start, bytes, ReadAt(descriptor, start, bytes, InsideFile(start, capacity, size))};
}

// The checksum complement and the checksum of an SNES header add up to
// 0xFFFF; the stored checksum is not compared with the data.
bool IsChecksumPair(const ProbeWindow& window, size_t position) {
  const unsigned char* b = window.At(position, 4);
  if (b == nullptr) return false;
  unsigned sum = b[0] + 256u * b[1] + b[2] + 256u * b[3];
  return (sum & 0xFFFFu) == 0xFFFFu;
}

bool IsPlausibleAt(const ProbeWindow& window, size_t position) {
  const unsigned char* block = window.At(position, 32);
  return block != nullptr && IsPlausibleSnesHeader(block);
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

// The first word of a Nintendo 64 image, 80 37 12 40 on the cartridge, as
// each byte order stores it.
struct Nintendo64Start {
  const char* bytes;
  Nintendo64ByteOrder order;
};
constexpr Nintendo64Start kNintendo64Starts[] = {
    {"\x37\x80\x40\x12", Nintendo64ByteOrder::kByteSwapped},
    {"\x80\x37\x12\x40", Nintendo64ByteOrder::kBigEndian},
    {"\x40\x12\x37\x80", Nintendo64ByteOrder::kWordReversed},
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

namespace {

// The probes, in their order, over the stretches read from `file` (a stream
// at its beginning, or a descriptor) of `size` bytes.
template <typename File>
DetectedKind Classify(File file, uint64_t size, DetectedFormat& format) {
  unsigned char head[kHeadSpan];
  unsigned char lorom[kSnesSpan];
  unsigned char hirom[kSnesSpan];
  ProbeWindow window;
  window.stretches[0] = ReadStretch(file, size, 0, head, sizeof head);

  format.copier_header_size = 0;
  auto found = [&format](DetectedKind kind, int copier_header_size) {
    format.kind = kind;
    format.copier_header_size = copier_header_size;
    return kind;
  };
  auto found_snes = [&format, &found](int copier_header_size, uint32_t header_offset) {
    format.snes_header_offset = header_offset;
    return found(DetectedKind::kSnes, copier_header_size);
  };

  // Genesis, interleaved: the odd bytes "EA" or the even bytes "SG" of "SEGA".
  if (window.Holds(0x280, "EA", 2)) return found(DetectedKind::kGenesisInterleaved, 512);
  if (window.Holds(0x080, "EA", 2)) return found(DetectedKind::kGenesisInterleaved, 0);
  if (window.Holds(0x080, "SG", 2)) return found(DetectedKind::kGenesisInterleaved, 0);
  if (window.Holds(0x280, "SG", 2)) return found(DetectedKind::kGenesisInterleaved, 512);
  // Genesis, plain: "SEGA" at 0x100 of the image.
  if (window.Holds(0x100, "SEG", 3)) return found(DetectedKind::kGenesisPlain, 0);
  if (window.Holds(0x300, "SEG", 3)) return found(DetectedKind::kGenesisPlain, 512);
  // Game Boy: the entry point (no-operation, jump), then the logo's first bytes.
  if (window.Holds(0x100, "\x00\xC3", 2)) return found(DetectedKind::kGameBoy, 0);
  if (window.Holds(0x300, "\x00\xC3", 2)) return found(DetectedKind::kGameBoy, 512);
  if (window.Holds(0x104, "\xCE\xED", 2)) return found(DetectedKind::kGameBoy, 0);
  if (window.Holds(0x304, "\xCE\xED", 2)) return found(DetectedKind::kGameBoy, 512);
  // The SNES probes come next; a file that ends before them has no header
  // block, and a stretch that starts past the file's end is not read.
  if (window.stretches[0].length == kHeadSpan) {
    if (size > kLoRomStart) {
      window.stretches[1] = ReadStretch(file, size, kLoRomStart, lorom, sizeof lorom);
    }
    if (size > kHiRomStart) {
      window.stretches[2] = ReadStretch(file, size, kHiRomStart, hirom, sizeof hirom);
    }
  }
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
  // Nintendo 64, by its first word in each of the three byte orders; the ROM
  // data follows 1536 bytes.
  for (const Nintendo64Start& start : kNintendo64Starts) {
    if (window.Holds(0x000, start.bytes, 4)) {
      format.nintendo64_order = start.order;
      return found(DetectedKind::kNintendo64, 1536);
    }
  }

  format.kind = DetectedKind::kUnrecognised;
  return format.kind;
}

// A file that could not be opened is unrecognised, and named.
DetectedKind Unopened(const std::string& path, DetectedFormat& format, std::string& messages) {
  messages += CouldNotOpenFileLine(path);
  format.kind = DetectedKind::kUnrecognised;
  return format.kind;
}

}  // namespace

DetectedKind DetectFormat(const std::string& path, std::FILE* file, uint64_t size,
                          DetectedFormat& format, std::string& messages) {
  if (file == nullptr) return Unopened(path, format, messages);
  // Unbuffered: each read goes straight into its stretch.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return Classify(file, size, format);
}

DetectedKind DetectFormat(const std::string& path, int descriptor, uint64_t size,
                          DetectedFormat& format, std::string& messages) {
  if (descriptor < 0) return Unopened(path, format, messages);
  return Classify(descriptor, size, format);
}

DetectedKind DetectFormat(const std::string& path, DetectedFormat& format, std::string& messages) {
  OwnedFile image(OpenRegularFile(path));
  return DetectFormat(path, image.get(), UINT64_MAX, format, messages);
}

}  // namespace vorn

// The ROM checksum of an image file, by layout code.
//
// Each call feeds the same bytes to two registers: its own (from 0) and the
// running checksum `last_checksum`. CRC is linear, so the bytes go through the
// kernel once, into the own register, and the running register is moved over
// the same number of bytes with Crc32Shift and joined at the end.
//
// Sizes, positions and counts are 64-bit. Where a limit would come out below
// zero (a file shorter than its header), there is no limit: the data runs to
// the end of the file.
#include "refdata/rom_checksum.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "refdata/crc32.h"
#include "refdata/split_image.h"
#include "refdata/text_clean.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn {
namespace {

constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

// Files are read in pieces of this many bytes: a whole number of 16 KiB
// Genesis blocks and of 32 KiB SNES banks.
constexpr size_t kReadSize = 128 * 1024;

// Genesis blocks are 16 KiB: the odd-numbered bytes of 16 KiB of ROM first
// (8 KiB), then the even-numbered ones. The first 256 bytes of each half of
// the first block (ROM addresses 0x000 to 0x1FF, the cartridge header) are
// left out of the checksum.
constexpr size_t kGenesisBlock = 16384;
constexpr size_t kGenesisHalf = kGenesisBlock / 2;
constexpr size_t kGenesisHeaderHalf = 256;

// SNES HiROM images are read in 32 KiB banks, odd banks first; the 128 bytes
// that end the first bank read (the header block and the 64 bytes before it)
// are left out.
constexpr uint64_t kHiRomBank = 32768;
constexpr uint64_t kHiRomSkipStart = 0x7F80;
constexpr uint64_t kHiRomSkipEnd = 0x8000;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens an image for reading in large pieces (no second buffer in the stream).
File OpenImage(const std::string& path) {
  File file(OpenRegularFile(path));
  if (file) std::setvbuf(file.get(), nullptr, _IONBF, 0);
  return file;
}

// The image being read: the caller's open stream, or one opened here and
// closed at the end.
struct Image {
  File opened;
  std::FILE* file = nullptr;
  bool at_start = false;  // just opened: it stands at 0
};

Image UseOrOpen(std::FILE* stream, const std::string& path) {
  Image image;
  if (stream != nullptr) {
    std::clearerr(stream);  // what earlier reads met does not end this one
    image.file = stream;
    return image;
  }
  image.opened = OpenImage(path);
  image.file = image.opened.get();
  image.at_start = true;
  return image;
}

// Named in `messages`, or on standard output when that is null.
void ReportOpenFailure(const std::string& path, std::string* messages) {
  const std::string line = "Could not open " + MessageText(path) + " for reading\n";
  if (messages != nullptr) {
    *messages += line;
  } else {
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
}

bool SeekTo(std::FILE* file, uint64_t position) {
  if (position > static_cast<uint64_t>(std::numeric_limits<long>::max())) return false;
  return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

// One read buffer per thread, reused by every call.
unsigned char* ReadBuffer() {
  thread_local std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadSize]);
  return buffer.get();
}

// The bytes this call took in: its own register and how many there were.
struct Feed {
  uint32_t own = 0;
  uint64_t count = 0;

  void Take(const unsigned char* data, size_t length, ByteExchange exchange = ByteExchange::kNone) {
    if (length == 0) return;
    own = Crc32UpdateExchanged(own, data, length, exchange);
    count += length;
  }
};

// Continues `last_checksum` over the fed bytes and returns the call's own
// finished checksum.
uint32_t Finish(const Feed& feed, uint32_t& last_checksum) {
  const uint32_t running = Crc32Shift(~last_checksum, feed.count) ^ feed.own;
  last_checksum = ~running;
  return ~feed.own;
}

// a - b, or no limit when that would be below zero.
uint64_t LimitAfter(uint64_t a, uint64_t b) { return a >= b ? a - b : kNoLimit; }

uint64_t RoundDownTo1024(uint64_t n) { return n == kNoLimit ? n : n & ~uint64_t{1023}; }

// Where the data of a plain layout lies: it starts at `start`, at most `limit`
// bytes are taken, and `window_length` bytes from `window_start` on (counted
// from `start`) are left out.
struct PlainLayout {
  uint64_t start = 0;
  uint64_t limit = kNoLimit;
  uint64_t window_start = 0;
  uint64_t window_length = 0;
  // Nintendo 64 data is fed in the byte-swapped order, whichever order the
  // file holds: the byte at position p (from the start of each piece read,
  // which starts a word) is fed at p XOR this. (Such layouts have no window.)
  ByteExchange exchange = ByteExchange::kNone;
};

// `head` holds the file's first bytes (all four, or as many as the file has).
PlainLayout UnknownFileLayout(const unsigned char* head, size_t head_length, uint64_t size) {
  const bool nes =
      head_length == 4 && head[0] == 'N' && head[1] == 'E' && head[2] == 'S' && head[3] == 0x1A;
  const bool lynx =
      head_length == 4 && head[0] == 'L' && head[1] == 'Y' && head[2] == 'N' && head[3] == 'X';
  PlainLayout layout;
  if (nes) {
    layout.start = 16;  // the NES file header
  } else if (lynx) {
    layout.start = 64;  // the Lynx file header
  } else if (size > 32768 && size % 1024 != 0) {
    layout.start = 512;  // a copier header in front of whole kilobytes
  } else {
    layout.limit = size;
    return layout;
  }
  layout.limit = RoundDownTo1024(LimitAfter(size, layout.start));
  return layout;
}

PlainLayout KnownPlainLayout(ChecksumLayout layout_code, uint64_t size,
                             const DetectedFormat& format) {
  const uint64_t header = format.copier_header_size > 0 ? format.copier_header_size : 0;
  PlainLayout layout;
  switch (layout_code) {
    case ChecksumLayout::kSnesLoRom:
      // The 64-byte SNES header block and the 64 bytes before it.
      layout.start = header;
      layout.limit = LimitAfter(size, header);
      if (format.snes_header_offset >= header + 64) {
        layout.window_start = format.snes_header_offset - header - 64;
        layout.window_length = 128;
      }
      break;
    case ChecksumLayout::kGenesisSmd:
      // The first 256 bytes of each half of the first block hold ROM
      // addresses 0x000 to 0x1FF.
      layout.start = header + kGenesisHeaderHalf;
      layout.limit = LimitAfter(size, header + kGenesisHeaderHalf);
      layout.window_start = kGenesisHalf - kGenesisHeaderHalf;
      layout.window_length = kGenesisHeaderHalf;
      break;
    case ChecksumLayout::kGameBoy:
      layout.start = header + 512;
      layout.limit = LimitAfter(size, header + 512);
      break;
    case ChecksumLayout::kNintendo64:
      layout.start = 1536;  // whatever the copier header; a whole number of words
      layout.limit = LimitAfter(size, 1536);
      // The byte-swapped position of ROM address a is a XOR 1, its file
      // offset a XOR the order's mask: the byte fed at p lies at p XOR (the
      // mask XOR 1), which is 1 for big-endian files and 2 for word-reversed
      // ones.
      layout.exchange =
          static_cast<ByteExchange>(Nintendo64AddressMask(format.nintendo64_order) ^ 1);
      break;
    case ChecksumLayout::kPartFile:
      layout.start = size % 1024 != 0 ? 512 : 0;
      layout.limit = LimitAfter(size, layout.start);
      break;
    default:  // not plain layouts: read by their own rules
      break;
  }
  return layout;
}

// Feeds the bytes of one piece of data that lie before the limit and outside
// the window; `j` is the number of bytes read from the start before the piece.
void FeedPiece(const PlainLayout& layout, const unsigned char* piece, size_t got, uint64_t j,
               Feed& feed) {
  if (got > layout.limit - j) got = static_cast<size_t>(layout.limit - j);
  const uint64_t end = j + got;
  const uint64_t window_end = layout.window_start + layout.window_length;
  if (layout.window_length == 0 || end <= layout.window_start || j >= window_end) {
    feed.Take(piece, got, layout.exchange);
    return;
  }
  if (j < layout.window_start) feed.Take(piece, layout.window_start - j);
  if (end > window_end) feed.Take(piece + (window_end - j), end - window_end);
}

// Reads on from the current position, where `j` bytes from the start have
// been read already, to the limit (or the end of the file).
void FeedPlain(std::FILE* file, const PlainLayout& layout, uint64_t j, Feed& feed) {
  unsigned char* buffer = ReadBuffer();
  while (j < layout.limit) {
    const size_t want = layout.limit - j < kReadSize ? layout.limit - j : kReadSize;
    const size_t got = std::fread(buffer, 1, want, file);
    if (got == 0) break;
    // Pieces start whole words of Nintendo 64 data (which starts at 1536);
    // the last may end inside one.
    FeedPiece(layout, buffer, got, j, feed);
    j += got;
  }
}

// An unknown file's layout depends on its first four bytes: the first piece
// is read from the beginning of the file and serves both.
void FeedUnknownFile(const Image& image, uint64_t size, Feed& feed) {
  std::FILE* file = image.file;
  if (!image.at_start && !SeekTo(file, 0)) return;
  unsigned char* buffer = ReadBuffer();
  // No byte past the measured size is ever taken, but the four that give the
  // layout are read whatever the size.
  const size_t want = size < kReadSize ? static_cast<size_t>(size < 4 ? 4 : size) : kReadSize;
  const size_t got = std::fread(buffer, 1, want, file);
  const PlainLayout layout = UnknownFileLayout(buffer, got < 4 ? got : 4, size);
  size_t taken = 0;
  if (got > layout.start) {
    taken = got - static_cast<size_t>(layout.start);
    FeedPiece(layout, buffer + layout.start, taken, 0, feed);
  }
  if (got < want) return;  // a short piece: the end of the file
  // Read on from where the piece ended, or from the start when it ended before.
  if (got < layout.start && !SeekTo(file, layout.start)) return;
  FeedPlain(file, layout, taken, feed);
}

// Feeds one Genesis block half; `first_block` leaves its first 256 bytes out.
void FeedGenesisHalf(const unsigned char* half, bool first_block, Feed& feed) {
  const size_t skip = first_block ? kGenesisHeaderHalf : 0;
  feed.Take(half + skip, kGenesisHalf - skip);
}

// Rebuilds the block arrangement from a plain 16 KiB run of ROM.
void GroupOddThenEven(const unsigned char* rom, unsigned char* block) {
  unsigned char* odd = block;
  unsigned char* even = block + kGenesisHalf;
  size_t i = 0;
#if defined(__SSE2__)
  // 32 bytes at a time: each 16-bit lane holds an even byte (low) and the odd
  // byte after it (high); packing the low and the high bytes separates them.
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  for (; i < kGenesisHalf; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rom + 2 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rom + 2 * i + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(even + i),
                     _mm_packus_epi16(_mm_and_si128(a, low_bytes), _mm_and_si128(b, low_bytes)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(odd + i),
                     _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
  }
#endif
  for (; i < kGenesisHalf; ++i) {
    odd[i] = rom[2 * i + 1];
    even[i] = rom[2 * i];
  }
}

// MGD: the odd bytes of the whole ROM, then the even bytes. Block k is the
// k-th 8 KiB of each half. False when a block came up short.
bool FeedMgd(std::FILE* file, uint64_t header, uint64_t data_size, Feed& feed) {
  const uint64_t blocks = data_size / kGenesisBlock;
  const uint64_t second_half = header + data_size / 2;
  unsigned char* buffer = ReadBuffer();
  unsigned char* odd = buffer;
  unsigned char* even = buffer + kReadSize / 2;
  constexpr uint64_t kBlocksPerRead = kReadSize / kGenesisBlock;
  for (uint64_t k = 0; k < blocks; k += kBlocksPerRead) {
    const uint64_t count = blocks - k < kBlocksPerRead ? blocks - k : kBlocksPerRead;
    const size_t want = static_cast<size_t>(count * kGenesisHalf);
    if (!SeekTo(file, header + k * kGenesisHalf) || std::fread(odd, 1, want, file) != want) {
      return false;
    }
    if (!SeekTo(file, second_half + k * kGenesisHalf) || std::fread(even, 1, want, file) != want) {
      return false;
    }
    for (uint64_t b = 0; b < count; ++b) {
      FeedGenesisHalf(odd + b * kGenesisHalf, k + b == 0, feed);
      FeedGenesisHalf(even + b * kGenesisHalf, k + b == 0, feed);
    }
  }
  return true;
}

// BIN: plain ROM, regrouped block by block in memory. False when a block came
// up short.
bool FeedBin(std::FILE* file, uint64_t header, uint64_t data_size, Feed& feed) {
  const uint64_t blocks = data_size / kGenesisBlock;
  if (blocks == 0) return true;
  if (!SeekTo(file, header)) return false;
  unsigned char* buffer = ReadBuffer();
  unsigned char block[kGenesisBlock];
  constexpr uint64_t kBlocksPerRead = kReadSize / kGenesisBlock;
  for (uint64_t k = 0; k < blocks; k += kBlocksPerRead) {
    const uint64_t count = blocks - k < kBlocksPerRead ? blocks - k : kBlocksPerRead;
    const size_t want = static_cast<size_t>(count * kGenesisBlock);
    if (std::fread(buffer, 1, want, file) != want) return false;
    for (uint64_t b = 0; b < count; ++b) {
      GroupOddThenEven(buffer + b * kGenesisBlock, block);
      if (k + b == 0) {
        FeedGenesisHalf(block, true, feed);
        FeedGenesisHalf(block + kGenesisHalf, true, feed);
      } else {
        feed.Take(block, kGenesisBlock);  // both halves, one after the other
      }
    }
  }
  return true;
}

uint32_t GenesisBlockChecksum(std::FILE* stream, const std::string& path,
                              ChecksumLayout layout_code, uint64_t size,
                              const DetectedFormat& format, uint32_t& last_checksum,
                              std::string* messages) {
  const Image image = UseOrOpen(stream, path);
  if (image.file == nullptr) {
    ReportOpenFailure(path, messages);
    return 0;
  }
  const uint64_t header = format.copier_header_size > 0 ? format.copier_header_size : 0;
  // No data behind the header: no block to read.
  const uint64_t data_size = size > header ? size - header : 0;
  Feed feed;
  const bool whole = layout_code == ChecksumLayout::kGenesisMgd
                         ? FeedMgd(image.file, header, data_size, feed)
                         : FeedBin(image.file, header, data_size, feed);
  // A short block means the file changed or could not be read: there is no
  // checksum, and the running checksum is not continued over part of the data.
  if (!whole) return 1;
  return Finish(feed, last_checksum);
}

struct HiRomPart {
  Image image;
  uint64_t length = 0;
  uint64_t header = 0;
};

// The parts of a HiROM image, from `path` (open already as `stream`, when that
// is not null) up to the first name that does not open.
std::vector<HiRomPart> OpenHiRomParts(std::FILE* stream, const std::string& path) {
  std::vector<HiRomPart> parts;
  const std::optional<size_t> series = SeriesPosition(path);
  std::string name = path;
  for (;;) {
    HiRomPart part;
    part.image = UseOrOpen(parts.empty() ? stream : nullptr, name);
    std::FILE* file = part.image.file;
    if (file == nullptr) break;
    part.length = StreamLength(file);
    part.header = part.length % 1024 != 0 ? 512 : 0;
    parts.push_back(std::move(part));
    if (!series || !StepToNextPart(name, *series)) break;
  }
  return parts;
}

// Bytes that the odd-numbered banks of a part hold, its copier header left
// out.
uint64_t OddBankBytes(uint64_t length, uint64_t header) {
  const uint64_t data = length > header ? length - header : 0;
  const uint64_t pairs = data / (2 * kHiRomBank);  // whole pairs of banks
  // The rest: a last even bank, then maybe part of an odd one.
  const uint64_t rest = data % (2 * kHiRomBank);
  return pairs * kHiRomBank + (rest > kHiRomBank ? rest - kHiRomBank : 0);
}

// Feeds the bytes at positions j, j + 1, ... of both passes, leaving out the
// header region.
void TakeOutsideSkip(const unsigned char* data, size_t length, uint64_t j, Feed& feed) {
  const uint64_t end = j + length;
  if (end <= kHiRomSkipStart || j >= kHiRomSkipEnd) {
    feed.Take(data, length);
    return;
  }
  if (j < kHiRomSkipStart) feed.Take(data, kHiRomSkipStart - j);
  if (end > kHiRomSkipEnd) feed.Take(data + (kHiRomSkipEnd - j), end - kHiRomSkipEnd);
}

// The first pass takes the odd-numbered banks of every part, the second the
// even-numbered ones. Both are had from one read through each part: its odd
// banks go to one register, its even banks to another, and the second
// register's bytes are joined behind the first's at the end. `j` of the
// second pass starts where the first pass ends, which the part lengths tell.
uint32_t HiRomChecksum(std::FILE* stream, const std::string& path, uint32_t& last_checksum) {
  std::vector<HiRomPart> parts = OpenHiRomParts(stream, path);
  uint64_t first_pass = 0;
  for (const HiRomPart& part : parts) first_pass += OddBankBytes(part.length, part.header);
  Feed odd;
  Feed even;
  uint64_t j_odd = 0;
  uint64_t j_even = first_pass;
  unsigned char* buffer = ReadBuffer();
  for (HiRomPart& part : parts) {
    if (!SeekTo(part.image.file, part.header)) continue;
    // The length was measured just now; reading stops there, so that the
    // second pass starts where the lengths say.
    const uint64_t data = part.length > part.header ? part.length - part.header : 0;
    uint64_t position = 0;  // from the end of the copier header
    while (position < data) {
      const size_t want = data - position < kReadSize ? data - position : kReadSize;
      const size_t got = std::fread(buffer, 1, want, part.image.file);
      // A piece holds whole banks, but the last bank of a part may be short.
      for (size_t at = 0; at < got;) {
        const uint64_t bank = (position + at) / kHiRomBank;
        const size_t in_bank = static_cast<size_t>((position + at) % kHiRomBank);
        size_t length = static_cast<size_t>(kHiRomBank) - in_bank;
        if (length > got - at) length = got - at;
        if (bank % 2 == 1) {
          TakeOutsideSkip(buffer + at, length, j_odd, odd);
          j_odd += length;
        } else {
          TakeOutsideSkip(buffer + at, length, j_even, even);
          j_even += length;
        }
        at += length;
      }
      position += got;
      if (got < want) break;  // the part came up short
    }
  }
  Feed both;
  both.own = Crc32Shift(odd.own, even.count) ^ even.own;
  both.count = odd.count + even.count;
  return Finish(both, last_checksum);
}

}  // namespace

uint32_t RomChecksum(const std::string& path, ChecksumLayout layout, uint64_t size,
                     const DetectedFormat& format, uint32_t& last_checksum, std::string* messages) {
  return RomChecksum(nullptr, path, layout, size, format, last_checksum, messages);
}

uint32_t RomChecksum(std::FILE* stream, const std::string& path, ChecksumLayout layout,
                     uint64_t size, const DetectedFormat& format, uint32_t& last_checksum,
                     std::string* messages) {
  // A code cast from a number outside 1 to 8 counts as 0.
  const int code = static_cast<int>(layout);
  if (code < 1 || code > 8) layout = ChecksumLayout::kUnknown;
  if (layout == ChecksumLayout::kSnesHiRom) return HiRomChecksum(stream, path, last_checksum);
  if (layout == ChecksumLayout::kGenesisMgd || layout == ChecksumLayout::kGenesisBin) {
    return GenesisBlockChecksum(stream, path, layout, size, format, last_checksum, messages);
  }

  const Image image = UseOrOpen(stream, path);
  if (image.file == nullptr) {
    ReportOpenFailure(path, messages);
    return 0;
  }
  Feed feed;
  if (layout == ChecksumLayout::kUnknown) {
    FeedUnknownFile(image, size, feed);
  } else {
    const PlainLayout plain = KnownPlainLayout(layout, size, format);
    if ((plain.start == 0 && image.at_start) || SeekTo(image.file, plain.start)) {
      FeedPlain(image.file, plain, 0, feed);
    }
  }
  return Finish(feed, last_checksum);
}

}  // namespace vorn

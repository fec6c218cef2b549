// The ROM checksum of the pieces of an image, by layout code.
//
// The bytes taken go through the CRC kernel once, in pieces as large as the
// reader's. SNES HiROM takes the odd-numbered banks of all parts before the
// even-numbered ones: the two go into registers of their own as the parts come,
// and CRC being linear, the second is joined behind the first at the end
// (Crc32Shift).
//
// Sizes, positions and counts are 64-bit. Where a limit would come out below
// zero (a file shorter than its header), there is no limit: the data runs to
// the end of the file.
#include "refdata/rom_checksum.h"

#include <algorithm>

#include "refdata/crc32.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn {
namespace {

// The first 256 bytes of each half of the first Genesis block (ROM addresses
// 0x000 to 0x1FF, the cartridge header) are left out.
constexpr uint64_t kGenesisHeaderHalf = 256;

// SNES HiROM images are taken in 32 KiB banks, odd banks first; the 128 bytes
// that end the first bank taken (the header block and the 64 bytes before it)
// are left out.
constexpr uint64_t kHiRomBank = 32768;
constexpr uint64_t kHiRomSkipStart = 0x7F80;
constexpr uint64_t kHiRomSkipEnd = 0x8000;

// a - b, or no limit when that would be below zero.
uint64_t LimitAfter(uint64_t a, uint64_t b) { return a >= b ? a - b : kRomToTheEnd; }

uint64_t RoundDownTo1024(uint64_t n) { return n == kRomToTheEnd ? n : n & ~uint64_t{1023}; }

// The end of data that starts at `from` and holds at most `limit` bytes.
uint64_t EndAfter(uint64_t from, uint64_t limit) {
  return limit == kRomToTheEnd ? kRomToTheEnd : from + limit;
}

// The part files of a split image: from their copier header to their measured
// length.
uint64_t PartFileEnd(const RomPart& part) { return LimitAfter(part.length, part.header); }

// Rebuilds the block arrangement from a plain 16 KiB run of ROM.
void GroupOddThenEven(const unsigned char* rom, unsigned char* block) {
  unsigned char* odd = block;
  unsigned char* even = block + kGenesisHalfBlock;
  size_t i = 0;
#if defined(__SSE2__)
  // 32 bytes at a time: each 16-bit lane holds an even byte (low) and the odd
  // byte after it (high); packing the low and the high bytes separates them.
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  for (; i < kGenesisHalfBlock; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rom + 2 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rom + 2 * i + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(even + i),
                     _mm_packus_epi16(_mm_and_si128(a, low_bytes), _mm_and_si128(b, low_bytes)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(odd + i),
                     _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
  }
#endif
  for (; i < kGenesisHalfBlock; ++i) {
    odd[i] = rom[2 * i + 1];
    even[i] = rom[2 * i];
  }
}

bool IsGenesisBlockLayout(ChecksumLayout layout) {
  return layout == ChecksumLayout::kGenesisMgd || layout == ChecksumLayout::kGenesisBin;
}

// Bytes that the odd-numbered banks of a part hold, its copier header left
// out.
uint64_t OddBankBytes(const RomPart& part) {
  const uint64_t data = part.length > part.header ? part.length - part.header : 0;
  const uint64_t pairs = data / (2 * kHiRomBank);  // whole pairs of banks
  // The rest: a last even bank, then maybe part of an odd one.
  const uint64_t rest = data % (2 * kHiRomBank);
  return pairs * kHiRomBank + (rest > kHiRomBank ? rest - kHiRomBank : 0);
}

// Feeds the bytes of both passes at j, j + 1, ..., leaving out the header
// region.
void TakeOutsideSkip(const unsigned char* data, size_t length, uint64_t j, uint32_t& reg,
                     uint64_t& count) {
  const uint64_t end = j + length;
  auto take = [&](const unsigned char* from, uint64_t n) {
    reg = Crc32UpdateExchanged(reg, from, static_cast<size_t>(n), ByteExchange::kNone);
    count += n;
  };
  if (end <= kHiRomSkipStart || j >= kHiRomSkipEnd) {
    take(data, length);
    return;
  }
  if (j < kHiRomSkipStart) take(data, kHiRomSkipStart - j);
  if (end > kHiRomSkipEnd) take(data + (kHiRomSkipEnd - j), end - kHiRomSkipEnd);
}

}  // namespace

RomChecksum::RomChecksum(const ChecksumImage& image) : image_(image) {
  const int code = static_cast<int>(image.layout);
  if (code < 1 || code > 8) image_.layout = ChecksumLayout::kUnknown;
}

void RomChecksum::Begin(const std::vector<RomPart>& parts) {
  parts_ = parts;
  if (image_.layout != ChecksumLayout::kSnesHiRom) return;
  // The second pass starts where the first ends, which the lengths tell.
  j_even_ = 0;
  for (const RomPart& part : parts_) j_even_ += OddBankBytes(part);
}

// What the layouts take, in ROM positions of the part (behind the copier
// header that the reader skipped: H for the first file, the 512-byte header of
// a later part file whose length is no whole number of KiB).
RomChecksum::Span RomChecksum::SpanOf(size_t part) const {
  Span span;
  const uint64_t size = image_.size;
  const uint64_t header = image_.copier_header_size;
  if (part > 0) {
    // Layout 7, for the parts of a split image that layouts 1 and 2 read on.
    if (image_.layout != ChecksumLayout::kSnesLoRom &&
        image_.layout != ChecksumLayout::kGenesisSmd) {
      span.to = 0;
    } else {
      span.to = PartFileEnd(parts_[part]);
    }
    return span;
  }
  switch (image_.layout) {
    case ChecksumLayout::kUnknown: return unknown_;
    case ChecksumLayout::kSnesLoRom:
      span.to = LimitAfter(size, header);
      // The 64-byte SNES header block and the 64 bytes before it.
      if (image_.snes_header_offset >= header + 64) {
        span.window_start = image_.snes_header_offset - header - 64;
        span.window_end = span.window_start + 128;
      }
      break;
    case ChecksumLayout::kGenesisSmd:
      // ROM addresses 0x000 to 0x1FF: the first 256 bytes of each half of the
      // first block.
      span.from = kGenesisHeaderHalf;
      span.to = EndAfter(span.from, LimitAfter(size, header + kGenesisHeaderHalf));
      span.window_start = kGenesisHalfBlock;
      span.window_end = kGenesisHalfBlock + kGenesisHeaderHalf;
      break;
    case ChecksumLayout::kGenesisMgd:
    case ChecksumLayout::kGenesisBin: {
      // Whole blocks only; a trailing rest is not used.
      const uint64_t data = size > header ? size - header : 0;
      span.from = kGenesisHeaderHalf;
      span.to = data / kGenesisBlockSize * kGenesisBlockSize;
      span.window_start = kGenesisHalfBlock;
      span.window_end = kGenesisHalfBlock + kGenesisHeaderHalf;
      break;
    }
    case ChecksumLayout::kGameBoy:
      span.from = 512;
      span.to = EndAfter(span.from, LimitAfter(size, header + 512));
      break;
    case ChecksumLayout::kNintendo64:
      span.from = 1536;  // whatever the copier header
      span.to = EndAfter(span.from, LimitAfter(size, 1536));
      break;
    case ChecksumLayout::kPartFile: span.to = PartFileEnd(parts_[0]); break;
    case ChecksumLayout::kSnesHiRom: break;  // its own rules
  }
  return span;
}

uint64_t RomChecksum::WantedEnd(size_t part) const {
  if (part >= parts_.size()) return 0;
  if (image_.layout == ChecksumLayout::kSnesHiRom) {
    const RomPart& p = parts_[part];
    return p.length > p.header ? p.length - p.header : 0;
  }
  // An unknown file's first bytes tell where its data lies; they are read
  // whatever the size.
  if (image_.layout == ChecksumLayout::kUnknown && !decided_)
    return std::max<uint64_t>(image_.size, 4);
  return SpanOf(part).to;
}

void RomChecksum::DecideUnknownFile(const RomPiece& first) {
  decided_ = true;
  const unsigned char* head = first.bytes;
  const bool four = first.position == 0 && first.length >= 4;
  const bool nes = four && head[0] == 'N' && head[1] == 'E' && head[2] == 'S' && head[3] == 0x1A;
  const bool lynx = four && head[0] == 'L' && head[1] == 'Y' && head[2] == 'N' && head[3] == 'X';
  const uint64_t size = image_.size;
  if (nes) {
    unknown_.from = 16;  // the NES file header
  } else if (lynx) {
    unknown_.from = 64;  // the Lynx file header
  } else if (size > 32768 && size % 1024 != 0) {
    unknown_.from = 512;  // a copier header in front of whole kilobytes
  } else {
    unknown_.to = size;
    return;
  }
  unknown_.to = EndAfter(unknown_.from, RoundDownTo1024(LimitAfter(size, unknown_.from)));
}

// Takes the bytes of a stretch at ROM position `position` that lie in the span,
// outside its window.
void RomChecksum::TakeInOrder(const Span& span, uint64_t position, const unsigned char* bytes,
                              size_t length, unsigned exchange) {
  uint64_t start = std::max(position, span.from);
  uint64_t end = std::min(position + length, span.to);
  if (start >= end) return;
  auto take = [&](uint64_t from, uint64_t to) {
    if (from >= to) return;
    feed_.reg =
        Crc32UpdateExchanged(feed_.reg, bytes + (from - position), static_cast<size_t>(to - from),
                             static_cast<ByteExchange>(exchange));
    feed_.count += to - from;
  };
  if (span.window_end <= start || span.window_start >= end) {
    take(start, end);
    return;
  }
  take(start, std::max(start, span.window_start));
  take(std::min(end, span.window_end), end);
}

// Genesis ROM is taken in the SMD block arrangement: each block's odd half,
// then its even half, with ROM positions as the arrangement has them.
void RomChecksum::TakeGenesisBlocks(const Span& span, const RomPiece& piece) {
  // An SMD file's blocks lie as the arrangement has them, one after the other.
  if (piece.even == piece.odd + kGenesisHalfBlock && piece.stride == kGenesisBlockSize) {
    TakeInOrder(span, piece.position, piece.odd, piece.length, 0);
    return;
  }
  for (size_t start = 0, b = 0; start < piece.length; start += kGenesisBlockSize, ++b) {
    const size_t length = std::min(piece.length - start, kGenesisBlockSize);
    const size_t in_odd = std::min(length, kGenesisHalfBlock);
    const uint64_t position = piece.position + start;
    TakeInOrder(span, position, piece.odd + b * piece.stride, in_odd, 0);
    TakeInOrder(span, position + in_odd, piece.even + b * piece.stride, length - in_odd, 0);
  }
}

// A piece holds whole banks, but the last bank of a part may be short.
void RomChecksum::TakeHiRom(const RomPiece& piece) {
  const uint64_t end = std::min<uint64_t>(piece.position + piece.length, WantedEnd(piece.part));
  for (uint64_t at = piece.position; at < end;) {
    const uint64_t bank = at / kHiRomBank;
    const uint64_t length = std::min(kHiRomBank - at % kHiRomBank, end - at);
    const unsigned char* data = piece.bytes + (at - piece.position);
    if (bank % 2 == 1) {
      TakeOutsideSkip(data, static_cast<size_t>(length), j_odd_, odd_banks_.reg, odd_banks_.count);
      j_odd_ += length;
    } else {
      TakeOutsideSkip(data, static_cast<size_t>(length), j_even_, even_banks_.reg,
                      even_banks_.count);
      j_even_ += length;
    }
    at += length;
  }
}

void RomChecksum::Take(const RomPiece& piece) {
  if (piece.length == 0 || piece.part >= parts_.size()) return;
  if (image_.layout == ChecksumLayout::kSnesHiRom) {
    TakeHiRom(piece);
    return;
  }
  if (image_.layout == ChecksumLayout::kUnknown && !decided_) DecideUnknownFile(piece);
  const Span span = SpanOf(piece.part);
  if (piece.part == 0 && IsGenesisBlockLayout(image_.layout)) {
    reached_ = std::max<uint64_t>(reached_, piece.position + piece.length);
  }
  if (piece.form == PieceForm::kGenesisBlocks) {
    TakeGenesisBlocks(span, piece);
    return;
  }
  if (image_.layout == ChecksumLayout::kGenesisBin) {
    // Plain ROM, regrouped block by block. The span ends on a whole block.
    unsigned char block[kGenesisBlockSize];
    const uint64_t end = std::min<uint64_t>(piece.position + piece.length, span.to);
    for (uint64_t at = piece.position; at + kGenesisBlockSize <= end; at += kGenesisBlockSize) {
      GroupOddThenEven(piece.bytes + (at - piece.position), block);
      TakeInOrder(span, at, block, kGenesisBlockSize, 0);
    }
    return;
  }
  // Nintendo 64 ROM is taken byte-swapped: the ROM byte at position p at p
  // XOR 1.
  const unsigned exchange =
      image_.layout == ChecksumLayout::kNintendo64 ? piece.order_mask ^ 1 : piece.order_mask;
  TakeInOrder(span, piece.position, piece.bytes, piece.length, exchange);
}

Result<uint32_t> RomChecksum::Finish() const {
  if (image_.layout == ChecksumLayout::kSnesHiRom) {
    return ~(Crc32Shift(odd_banks_.reg, even_banks_.count) ^ even_banks_.reg);
  }
  // A short block means the file changed or could not be read: there is no
  // checksum.
  if (IsGenesisBlockLayout(image_.layout) && reached_ < SpanOf(0).to) return Status::Failure("");
  return ~feed_.reg;
}

}  // namespace vorn

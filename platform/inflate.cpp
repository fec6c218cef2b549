// The decoder keeps up to 64 bits of input in a register, refilled a word at
// a time from a buffer of the stream, and decodes each symbol with one
// look-up in a table indexed by the next 11 bits (8 for distances); a longer
// code continues in a subtable. Far from the ends of the output and of the
// stream a fast loop copies matches eight bytes at a time, writing up to
// seven bytes past them into output still to come; near the ends a careful
// loop checks every bound.
#include "platform/inflate.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/little_endian.h"

namespace vorn {
namespace {

constexpr int kLitlenSymbols = 288;
constexpr int kOffsetSymbols = 32;
constexpr int kPrecodeSymbols = 19;
constexpr int kMaxCodeBits = 15;

constexpr int kLitlenTableBits = 11;
constexpr int kOffsetTableBits = 8;
constexpr int kPrecodeTableBits = 7;
// Root tables and room for every subtable a complete code can need.
constexpr int kLitlenTableSize = (1 << kLitlenTableBits) + 2048;
constexpr int kOffsetTableSize = (1 << kOffsetTableBits) + 1024;
constexpr int kPrecodeTableSize = 1 << kPrecodeTableBits;

// A table entry: bits 0-5, the bits its code takes (past the root, in a
// subtable), so that the entry itself is the count of a 64-bit shift; bits
// 8-11, the extra bits that follow (for a subtable pointer: the subtable's
// index bits); bits 12-15, flags; bits 16-31, the literal, the
// base of a length or distance, a precode symbol, or a subtable's start.
constexpr uint32_t kLiteral = 1u << 12;
constexpr uint32_t kEndOfBlock = 1u << 13;
constexpr uint32_t kSubtable = 1u << 14;
constexpr uint32_t kInvalid = 1u << 15;
constexpr uint32_t kCodeBits = 63;
constexpr uint32_t kSpecial = kEndOfBlock | kSubtable | kInvalid;

constexpr uint32_t Entry(uint32_t value, uint32_t extra_bits, uint32_t flags = 0) {
  return (value << 16) | flags | (extra_bits << 8);
}

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kOffsetBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kOffsetExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the code lengths of the precode.
constexpr uint8_t kPrecodeOrder[kPrecodeSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};

uint32_t LitlenEntry(int symbol) {
  if (symbol < 256) return Entry(static_cast<uint32_t>(symbol), 0, kLiteral);
  if (symbol == 256) return Entry(0, 0, kEndOfBlock);
  if (symbol < 286) return Entry(kLengthBase[symbol - 257], kLengthExtra[symbol - 257]);
  return Entry(0, 0, kInvalid);  // 286 and 287 have codes but no meaning
}

uint32_t OffsetEntry(int symbol) {
  if (symbol < 30) return Entry(kOffsetBase[symbol], kOffsetExtra[symbol]);
  return Entry(0, 0, kInvalid);
}

uint32_t PrecodeEntry(int symbol) { return Entry(static_cast<uint32_t>(symbol), 0); }

struct ByteReversal {
  uint8_t entries[256];
  constexpr ByteReversal() : entries() {
    for (int i = 0; i < 256; ++i) {
      int reversed = 0;
      for (int bit = 0; bit < 8; ++bit) reversed |= ((i >> bit) & 1) << (7 - bit);
      entries[i] = static_cast<uint8_t>(reversed);
    }
  }
};
constexpr ByteReversal kByteReversal;

// The `length` low bits of `code` in reverse order (length at most 16).
uint32_t Reversed(uint32_t code, int length) {
  const uint32_t sixteen = static_cast<uint32_t>(kByteReversal.entries[code & 0xFF]) << 8 |
                           kByteReversal.entries[(code >> 8) & 0xFF];
  return sixteen >> (16 - length);
}

// Builds the decoding table of the canonical code that `lengths` gives
// `count` symbols (0: no code). False when the code is over-subscribed, or
// incomplete and not a single code of one bit, or empty (unless
// `empty_allowed`); codes the table does not hold decode as kInvalid.
bool BuildTable(uint32_t* table, int table_size, int table_bits, const uint8_t* lengths, int count,
                uint32_t (*entry_of)(int), bool empty_allowed) {
  int counts[kMaxCodeBits + 1] = {};
  for (int s = 0; s < count; ++s) ++counts[lengths[s]];
  counts[0] = 0;
  int longest = 0;
  for (int length = 1; length <= kMaxCodeBits; ++length) {
    if (counts[length] != 0) longest = length;
  }
  const int root = 1 << table_bits;
  int left = 1;
  for (int length = 1; length <= kMaxCodeBits; ++length) {
    left = (left << 1) - counts[length];
    if (left < 0) return false;  // over-subscribed
  }
  // A complete code fills every entry; the gaps of any other decode as
  // invalid.
  if (left > 0) {
    for (int i = 0; i < root; ++i) table[i] = Entry(0, 0, kInvalid) | 1u;
  }
  if (longest == 0) return empty_allowed;
  if (left > 0 && longest != 1) return false;  // incomplete

  // Symbols in canonical order: by length, then by symbol.
  int offsets[kMaxCodeBits + 2] = {};
  for (int length = 1; length <= kMaxCodeBits; ++length) {
    offsets[length + 1] = offsets[length] + counts[length];
  }
  int sorted[kLitlenSymbols];
  for (int s = 0; s < count; ++s) {
    if (lengths[s] != 0) sorted[offsets[lengths[s]]++] = s;
  }

  int remaining[kMaxCodeBits + 1];
  std::memcpy(remaining, counts, sizeof remaining);
  uint32_t code = 0;
  int next = 0;
  int next_subtable = root;
  uint32_t prefix = ~0u;
  int subtable_start = 0;
  int subtable_bits = 0;
  for (int length = 1; length <= longest; ++length) {
    for (int n = 0; n < counts[length]; ++n, ++code) {
      const int symbol = sorted[next++];
      const uint32_t reversed = Reversed(code, length);
      --remaining[length];
      if (length <= table_bits) {
        const uint32_t entry = entry_of(symbol) | static_cast<uint32_t>(length);
        for (uint32_t i = reversed; i < static_cast<uint32_t>(root); i += 1u << length) {
          table[i] = entry;
        }
        continue;
      }
      const uint32_t low = reversed & static_cast<uint32_t>(root - 1);
      if (low != prefix) {
        // A new subtable, as wide as the codes that share this prefix need
        // to fill it.
        prefix = low;
        subtable_bits = length - table_bits;
        int space = 1 << subtable_bits;
        space -= remaining[length] + 1;
        while (space > 0 && table_bits + subtable_bits < longest) {
          ++subtable_bits;
          space = (space << 1) - remaining[table_bits + subtable_bits];
        }
        subtable_start = next_subtable;
        next_subtable += 1 << subtable_bits;
        if (next_subtable > table_size) return false;
        table[low] = Entry(static_cast<uint32_t>(subtable_start),
                           static_cast<uint32_t>(subtable_bits), kSubtable) |
                     static_cast<uint32_t>(table_bits);
      }
      const int rest = length - table_bits;
      const uint32_t entry = entry_of(symbol) | static_cast<uint32_t>(rest);
      for (uint32_t i = reversed >> table_bits; i < (1u << subtable_bits); i += 1u << rest) {
        table[subtable_start + static_cast<int>(i)] = entry;
      }
    }
    code <<= 1;
  }
  return true;
}

struct Tables {
  uint32_t litlen[kLitlenTableSize];
  uint32_t offset[kOffsetTableSize];
  uint32_t precode[kPrecodeTableSize];
  uint8_t lengths[kLitlenSymbols + kOffsetSymbols];
};

// The tables of the fixed code, built once.
const Tables& FixedTables() {
  static const Tables* const tables = [] {
    Tables* built = new Tables();
    uint8_t litlen[kLitlenSymbols];
    for (int s = 0; s < kLitlenSymbols; ++s) {
      litlen[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    }
    uint8_t offset[kOffsetSymbols];
    std::memset(offset, 5, sizeof offset);
    BuildTable(built->litlen, kLitlenTableSize, kLitlenTableBits, litlen, kLitlenSymbols,
               LitlenEntry, false);
    BuildTable(built->offset, kOffsetTableSize, kOffsetTableBits, offset, kOffsetSymbols,
               OffsetEntry, false);
    return built;
  }();
  return *tables;
}

uint64_t Load64(const unsigned char* p) {
  uint64_t value;
  std::memcpy(&value, p, sizeof value);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  value = __builtin_bswap64(value);
#endif
  return value;
}

void Store64(unsigned char* p, uint64_t value) { std::memcpy(p, &value, sizeof value); }

// Bytes of the stream held at a time; bytes of output held before they are
// handed on, of which the last 32 KiB stay as the window that distances
// reach back into.
constexpr size_t kInputBuffer = size_t{1} << 17;
constexpr size_t kOutputBuffer = size_t{1} << 18;
constexpr size_t kWindow = size_t{1} << 15;
// Output room the fast loop needs: a longest match and the word written
// past it, or three literals.
constexpr size_t kFastRoom = 258 + 8;

// The buffers of one decoder, kept by each thread for its next stream.
struct Buffers {
  unsigned char input[kInputBuffer];
  unsigned char output[kOutputBuffer];
  Tables dynamic;
};

class Decoder {
 public:
  Decoder(Buffers& buffers, const InflateInput& input, const InflateOutput& output,
          uint64_t out_size)
      : input_(input),
        output_(output),
        in_buffer_(buffers.input),
        window_(buffers.output),
        out_(buffers.output),
        flushed_(buffers.output),
        buffer_end_(buffers.output + kOutputBuffer),
        out_size_(out_size),
        dynamic_(buffers.dynamic) {
    SetFastEnd();
  }

  bool Run();

 private:
  // Bytes produced so far, handed on or not.
  uint64_t Produced() const { return delivered_ + static_cast<uint64_t>(out_ - flushed_); }
  // Bytes the stream may still produce.
  uint64_t Allowed() const { return out_size_ - Produced(); }
  // Where the fast loop stops: before the buffer's end leaves too little
  // room, or the output's size too few bytes.
  void SetFastEnd() {
    const size_t room = static_cast<size_t>(buffer_end_ - out_);
    size_t usable = room > kFastRoom ? room - kFastRoom : 0;
    const uint64_t allowed = Allowed();
    if (allowed < kFastRoom) {
      usable = 0;
    } else if (allowed - kFastRoom < usable) {
      usable = static_cast<size_t>(allowed - kFastRoom);
    }
    fast_end_ = out_ + usable;
  }
  // Hands the output on, keeping the window. False when the output does not
  // take it.
  bool Flush() {
    if (out_ > flushed_) {
      const size_t size = static_cast<size_t>(out_ - flushed_);
      if (!output_(flushed_, size)) return false;
      delivered_ += size;
      flushed_ = out_;
    }
    if (static_cast<size_t>(out_ - window_) > kWindow) {
      std::memmove(window_, out_ - kWindow, kWindow);
      out_ = window_ + kWindow;
      flushed_ = out_;
    }
    SetFastEnd();
    return true;
  }
  // Room for `size` more bytes of output in the buffer and in the output's
  // size. REQUIRES: size <= kOutputBuffer - kWindow.
  bool Room(size_t size) {
    if (size > Allowed()) return false;
    return static_cast<size_t>(buffer_end_ - out_) >= size || Flush();
  }
  // Keeps the bytes not yet taken and reads what follows them; false when the
  // stream has no more.
  bool Refill() {
    if (ended_) return false;
    const size_t kept = static_cast<size_t>(in_end_ - in_);
    std::memmove(in_buffer_, in_, kept);
    in_ = in_buffer_;
    in_end_ = in_ + kept;
    const size_t got = input_(in_buffer_ + kept, kInputBuffer - kept);
    if (got == 0) ended_ = true;
    in_end_ += got;
    return got != 0;
  }
  // At least `bits` (at most 57) bits in the register: bytes past the stream
  // count as zeros, which may not be taken.
  void Need(unsigned bits) {
    while (bitsleft_ < bits) {
      if (in_ == in_end_) Refill();
      if (in_ < in_end_) {
        bitbuf_ |= static_cast<uint64_t>(*in_++) << bitsleft_;
      } else {
        ++overread_;
      }
      bitsleft_ += 8;
    }
  }
  // Moves `size` bytes of the stream, at a byte boundary, to `into`: those in
  // the register first. False when the stream ends before.
  bool Copy(unsigned char* into, size_t size) {
    for (; size > 0 && bitsleft_ >= 8; --size) *into++ = static_cast<unsigned char>(Take(8));
    // The register is empty (at a byte boundary, its bytes taken), but for
    // the start of the next byte that a refill of the fast loop leaves above
    // the bits it holds: that byte is now read past, and those bits must not
    // reach the register's next fill.
    if (size > 0) bitbuf_ = 0;
    while (size > 0) {
      if (in_ == in_end_ && !Refill()) return false;
      const size_t part = std::min(size, static_cast<size_t>(in_end_ - in_));
      std::memcpy(into, in_, part);
      in_ += part;
      into += part;
      size -= part;
    }
    return true;
  }
  uint32_t Bits(unsigned count) const {
    return static_cast<uint32_t>(bitbuf_) & ((1u << count) - 1u);
  }
  void Drop(unsigned count) {
    bitbuf_ >>= count;
    bitsleft_ -= count;
  }
  // Takes the next `count` bits. REQUIRES: Need(count).
  uint32_t Take(unsigned count) {
    const uint32_t value = Bits(count);
    Drop(count);
    return value;
  }
  // The entry of the next code in `table` (a subtable's entry when the root
  // entry points to one), the root bits of a subtable taken. REQUIRES: the
  // register holds the longest code.
  uint32_t Lookup(const uint32_t* table, unsigned table_bits) {
    uint32_t entry = table[Bits(table_bits)];
    if ((entry & kSubtable) != 0) {
      Drop(entry & kCodeBits);
      entry = table[(entry >> 16) + Bits((entry >> 8) & 15)];
    }
    return entry;
  }

  bool StoredBlock();
  bool DynamicTables();
  bool Block(const Tables& tables);
  bool FastLoop(const Tables& tables, bool& ended);

  const InflateInput& input_;
  const InflateOutput& output_;
  unsigned char* const in_buffer_;
  const unsigned char* in_ = in_buffer_;
  const unsigned char* in_end_ = in_buffer_;
  bool ended_ = false;
  unsigned char* const window_;
  unsigned char* out_;
  unsigned char* flushed_;  // output before it is handed on
  unsigned char* const buffer_end_;
  unsigned char* fast_end_ = nullptr;
  const uint64_t out_size_;
  uint64_t delivered_ = 0;
  uint64_t bitbuf_ = 0;
  unsigned bitsleft_ = 0;
  size_t overread_ = 0;
  Tables& dynamic_;
};

bool Decoder::StoredBlock() {
  // To the byte boundary. Bytes past the stream in the register mean that
  // the block's header is not there.
  Drop(bitsleft_ & 7);
  if (overread_ != 0) return false;
  unsigned char header[4];
  if (!Copy(header, sizeof header)) return false;
  const size_t length = DecodeLe16(header);
  const size_t complement = DecodeLe16(header + 2);
  if (length != (~complement & 0xFFFF)) return false;
  if (!Room(length) || !Copy(out_, length)) return false;
  out_ += length;
  SetFastEnd();
  return true;
}

bool Decoder::DynamicTables() {
  Need(14);
  const int litlen_count = 257 + static_cast<int>(Take(5));
  const int offset_count = 1 + static_cast<int>(Take(5));
  const int precode_count = 4 + static_cast<int>(Take(4));
  if (litlen_count > 286 || offset_count > 30) return false;
  uint8_t precode_lengths[kPrecodeSymbols] = {};
  for (int i = 0; i < precode_count; ++i) {
    Need(3);
    precode_lengths[kPrecodeOrder[i]] = static_cast<uint8_t>(Take(3));
  }
  if (!BuildTable(dynamic_.precode, kPrecodeTableSize, kPrecodeTableBits, precode_lengths,
                  kPrecodeSymbols, PrecodeEntry, false)) {
    return false;
  }
  uint8_t* const lengths = dynamic_.lengths;
  const int total = litlen_count + offset_count;
  for (int i = 0; i < total;) {
    Need(kPrecodeTableBits + 7);
    const uint32_t entry = dynamic_.precode[Bits(kPrecodeTableBits)];
    if ((entry & kInvalid) != 0) return false;
    Drop(entry & kCodeBits);
    const uint32_t symbol = entry >> 16;
    if (symbol < 16) {
      lengths[i++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t value = 0;
    int repeat;
    if (symbol == 16) {
      if (i == 0) return false;
      value = lengths[i - 1];
      repeat = 3 + static_cast<int>(Take(2));
    } else if (symbol == 17) {
      repeat = 3 + static_cast<int>(Take(3));
    } else {
      repeat = 11 + static_cast<int>(Take(7));
    }
    if (repeat > total - i) return false;
    std::memset(lengths + i, value, static_cast<size_t>(repeat));
    i += repeat;
  }
  if (lengths[256] == 0) return false;  // no end-of-block code
  return BuildTable(dynamic_.litlen, kLitlenTableSize, kLitlenTableBits, lengths, litlen_count,
                    LitlenEntry, false) &&
         BuildTable(dynamic_.offset, kOffsetTableSize, kOffsetTableBits, lengths + litlen_count,
                    offset_count, OffsetEntry, true);
}

// Copies `length` bytes from `distance` back, eight at a time where the two
// do not overlap within a word. REQUIRES: 7 bytes of room past the match.
inline void CopyMatch(unsigned char* out, size_t distance, size_t length) {
  const unsigned char* from = out - distance;
  unsigned char* const end = out + length;
  if (distance >= 8) {
    do {
      Store64(out, Load64(from));
      out += 8;
      from += 8;
    } while (out < end);
  } else if (distance == 1) {
    const uint64_t run = 0x0101010101010101ull * *from;
    do {
      Store64(out, run);
      out += 8;
    } while (out < end);
  } else {
    do {
      *out++ = *from++;
    } while (out < end);
  }
}

// Decodes symbols while the input has 16 bytes left and the output room for a
// longest match and the words written past it. Sets `ended` at the block's
// end.
bool Decoder::FastLoop(const Tables& tables, bool& ended) {
  const uint32_t* const litlen = tables.litlen;
  const uint32_t* const offset = tables.offset;
  // The state in locals: the output's stores could otherwise reach the
  // decoder's own fields, which would then be stored and loaded at every
  // symbol.
  uint64_t bitbuf = bitbuf_;
  unsigned bitsleft = bitsleft_;
  const unsigned char* in = in_;
  unsigned char* out = out_;
  unsigned char* fast_end = fast_end_;
  const unsigned char* const window = window_;
  const auto save = [&] {
    bitbuf_ = bitbuf;
    bitsleft_ = bitsleft;
    in_ = in;
    out_ = out;
  };
  const auto load = [&] {
    in = in_;
    out = out_;
    fast_end = fast_end_;
  };
  const auto refill = [&] {
    bitbuf |= Load64(in) << bitsleft;
    in += (63 - bitsleft) >> 3;
    bitsleft |= 56;
  };
  const auto drop = [&](uint32_t count) {
    bitbuf >>= count;
    bitsleft -= count;
  };
  const auto bits = [&](uint32_t count) {
    return static_cast<uint32_t>(bitbuf) & ((1u << count) - 1u);
  };
  bool good = true;
  for (;;) {
    if (in_end_ - in < 16) {
      save();
      const bool more = Refill();
      load();
      if (!more || in_end_ - in < 16) break;
    }
    if (out >= fast_end) {
      save();
      good = Flush();
      load();
      if (!good || out >= fast_end) break;
    }
    refill();
    uint32_t entry = litlen[bitbuf & ((1u << kLitlenTableBits) - 1)];
    if ((entry & kLiteral) != 0) {
      // Up to three literals on one refill: each root code takes at most 11
      // of the 56 bits.
      drop(entry & kCodeBits);
      *out++ = static_cast<unsigned char>(entry >> 16);
      entry = litlen[bitbuf & ((1u << kLitlenTableBits) - 1)];
      if ((entry & kLiteral) != 0) {
        drop(entry & kCodeBits);
        *out++ = static_cast<unsigned char>(entry >> 16);
        entry = litlen[bitbuf & ((1u << kLitlenTableBits) - 1)];
        if ((entry & kLiteral) != 0) {
          drop(entry & kCodeBits);
          *out++ = static_cast<unsigned char>(entry >> 16);
          continue;
        }
      }
      refill();
    }
    if ((entry & kSubtable) != 0) {
      drop(entry & kCodeBits);
      entry = litlen[(entry >> 16) + bits((entry >> 8) & 15)];
    }
    if ((entry & (kLiteral | kSpecial)) != 0) {
      if ((entry & kLiteral) != 0) {
        drop(entry & kCodeBits);
        *out++ = static_cast<unsigned char>(entry >> 16);
        continue;
      }
      good = (entry & kInvalid) == 0;
      if (good) {
        drop(entry & kCodeBits);
        ended = true;
      }
      break;
    }
    // A length (at most 15 + 5 bits), then its distance (at most 15 + 13):
    // the 56 bits hold both.
    drop(entry & kCodeBits);
    uint32_t extra = (entry >> 8) & 15;
    const size_t length = (entry >> 16) + bits(extra);
    drop(extra);
    entry = offset[bitbuf & ((1u << kOffsetTableBits) - 1)];
    if ((entry & kSubtable) != 0) {
      drop(entry & kCodeBits);
      entry = offset[(entry >> 16) + bits((entry >> 8) & 15)];
    }
    if ((entry & kInvalid) != 0) {
      good = false;
      break;
    }
    drop(entry & kCodeBits);
    extra = (entry >> 8) & 15;
    const size_t distance = (entry >> 16) + bits(extra);
    drop(extra);
    if (distance > static_cast<size_t>(out - window)) {
      good = false;
      break;
    }
    CopyMatch(out, distance, length);
    out += length;
  }
  save();
  return good;
}

bool Decoder::Block(const Tables& tables) {
  bool ended = false;
  if (!FastLoop(tables, ended)) return false;
  // Near the ends: every bound checked. A symbol that took bits from past
  // the stream's end (zeros, which may decode as a literal again and again
  // until the output is full) ends the block at once.
  while (!ended) {
    if (overread_ * 8 > bitsleft_) return false;
    Need(kMaxCodeBits);
    uint32_t entry = Lookup(tables.litlen, kLitlenTableBits);
    if ((entry & kInvalid) != 0) return false;
    Drop(entry & kCodeBits);
    if ((entry & kLiteral) != 0) {
      if (!Room(1)) return false;
      *out_++ = static_cast<unsigned char>(entry >> 16);
      continue;
    }
    if ((entry & kEndOfBlock) != 0) break;
    Need(5);
    const size_t length = (entry >> 16) + Take((entry >> 8) & 15);
    Need(kMaxCodeBits);
    entry = Lookup(tables.offset, kOffsetTableBits);
    if ((entry & kInvalid) != 0) return false;
    Drop(entry & kCodeBits);
    Need(13);
    const size_t distance = (entry >> 16) + Take((entry >> 8) & 15);
    if (!Room(length) || distance > static_cast<size_t>(out_ - window_)) return false;
    const unsigned char* from = out_ - distance;
    for (size_t i = 0; i < length; ++i) out_[i] = from[i];
    out_ += length;
  }
  return overread_ * 8 <= bitsleft_;
}

bool Decoder::Run() {
  for (;;) {
    Need(3);
    const bool last = Take(1) != 0;
    const uint32_t type = Take(2);
    bool decoded;
    if (type == 0) {
      decoded = StoredBlock();
    } else if (type == 1) {
      decoded = Block(FixedTables());
    } else if (type == 2) {
      decoded = DynamicTables() && Block(dynamic_);
    } else {
      decoded = false;
    }
    if (!decoded || overread_ * 8 > bitsleft_) return false;
    if (last) break;
  }
  // The last block ends the input: no whole byte follows it.
  const bool at_end = bitsleft_ / 8 == overread_ && in_ == in_end_ && !Refill();
  return at_end && Flush() && delivered_ == out_size_;
}

}  // namespace

bool Inflate(const InflateInput& input, const InflateOutput& output, uint64_t out_size) {
  thread_local std::unique_ptr<Buffers> buffers(new Buffers);
  Decoder decoder(*buffers, input, output, out_size);
  return decoder.Run();
}

bool Inflate(const unsigned char* in, size_t in_size, unsigned char* out, size_t out_size) {
  const InflateInput whole = [&in, &in_size](unsigned char* into, size_t size) {
    const size_t part = std::min(size, in_size);
    std::memcpy(into, in, part);
    in += part;
    in_size -= part;
    return part;
  };
  const InflateOutput into_out = [&out](const unsigned char* data, size_t size) {
    std::memcpy(out, data, size);
    out += size;
    return true;
  };
  return Inflate(whole, into_out, out_size);
}

}  // namespace vorn

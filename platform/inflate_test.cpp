// DEFLATE streams made by the zip program at every level, read whole and a
// byte at a time, give back their data; hand-made streams of each block type
// decode, and the damaged ones that zlib refuses are refused.
#include "platform/inflate.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/zip_crc.h"
#include "tests/support/archive_builders.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using Bytes = std::string;

bool InflateWhole(const Bytes& stream, Bytes& out, size_t size) {
  out.assign(size, '\0');
  return Inflate(reinterpret_cast<const unsigned char*>(stream.data()), stream.size(),
                 reinterpret_cast<unsigned char*>(out.data()), size);
}

// The stream fed `piece` bytes at a time, the output taken as it comes.
bool InflateInPieces(const Bytes& stream, size_t piece, Bytes& out, size_t size) {
  size_t at = 0;
  const InflateInput input = [&](unsigned char* into, size_t room) {
    const size_t part = std::min({room, piece, stream.size() - at});
    std::copy(stream.begin() + static_cast<std::ptrdiff_t>(at),
              stream.begin() + static_cast<std::ptrdiff_t>(at + part), into);
    at += part;
    return part;
  };
  out.clear();
  const InflateOutput output = [&out](const unsigned char* data, size_t length) {
    out.append(reinterpret_cast<const char*>(data), length);
    return true;
  };
  return Inflate(input, output, size);
}

// The raw stream of the first member of a ZIP archive; "" when zip stored
// it instead.
Bytes FirstStream(const Bytes& zip) {
  const auto le16 = [&zip](size_t at) {
    return static_cast<size_t>(static_cast<unsigned char>(zip[at]) |
                               static_cast<unsigned char>(zip[at + 1]) << 8);
  };
  if (le16(8) != 8) return "";
  const size_t data = 30 + le16(26) + le16(28);
  const size_t size = le16(18) | le16(20) << 16;
  return zip.substr(data, size);
}

std::vector<std::pair<std::string, Bytes>> Samples() {
  std::mt19937 random(9);
  Bytes noise(300000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  Bytes rom(700000, '\0');
  for (size_t i = 0; i < rom.size(); ++i) {
    rom[i] = (i / 4096) % 3 == 0 ? static_cast<char>(random() % 16)
                                 : static_cast<char>(i % 251 ^ (i >> 13));
  }
  Bytes runs;
  for (int i = 0; i < 2000; ++i) runs += Bytes(1 + random() % 600, static_cast<char>(random() % 3));
  return {{"empty", ""},
          {"one", "x"},
          {"short", "abcabcabcabca"},
          {"noise", noise},
          {"rom", rom},
          {"runs", runs},
          {"window", Bytes(32768, 'w') + noise.substr(0, 40000) + Bytes(32768, 'w')}};
}

TEST(Inflate, StreamsOfTheZipProgramGiveBackTheirData) {
  const std::string zip = test::FindProgram("zip");
  if (zip.empty()) GTEST_SKIP() << "zip is not installed";
  test::TempDir dir;
  for (const auto& [name, data] : Samples()) {
    test::WriteFile(dir / name, data);
    for (const char* level : {"-1", "-6", "-9"}) {
      SCOPED_TRACE(name + " " + level);
      const std::string archive = dir / (name + level + ".zip");
      ASSERT_EQ(test::RunProgram(zip, {"-q", "-X", level, archive, name}, dir.path()).status, 0);
      const Bytes stream = FirstStream(test::ReadFile(archive));
      Bytes out;
      if (stream.empty()) continue;  // stored, not deflated
      ASSERT_TRUE(InflateWhole(stream, out, data.size()));
      EXPECT_TRUE(out == data);
      EXPECT_EQ(ZipCrc32(0, out.data(), out.size()), test::Crc32(data));
      for (size_t piece : {size_t{1}, size_t{7}, size_t{65536}}) {
        ASSERT_TRUE(InflateInPieces(stream, piece, out, data.size())) << piece;
        EXPECT_TRUE(out == data) << piece;
      }
      // One byte more or fewer than the stream holds is refused.
      EXPECT_FALSE(InflateWhole(stream, out, data.size() + 1));
      if (!data.empty()) {
        EXPECT_FALSE(InflateWhole(stream, out, data.size() - 1));
      }
      // So is a stream cut short.
      EXPECT_FALSE(InflateWhole(stream.substr(0, stream.size() / 2), out, data.size()));
    }
  }
}

// Bits written as the stream takes them: values low bit first, Huffman codes
// high bit first.
class BitWriter {
 public:
  void Value(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) Bit((value >> i) & 1);
  }
  void Code(uint32_t code, int bits) {
    for (int i = bits - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  // To the next byte boundary, then `bytes` as they are.
  void Raw(const Bytes& bytes) {
    if (count_ > 0) Value(0, 8 - count_);
    bytes_ += bytes;
  }
  Bytes Done() {
    if (count_ > 0) bytes_ += static_cast<char>(current_);
    return bytes_;
  }

 private:
  void Bit(uint32_t bit) {
    current_ |= bit << count_;
    if (++count_ == 8) {
      bytes_ += static_cast<char>(current_);
      current_ = 0;
      count_ = 0;
    }
  }
  Bytes bytes_;
  uint32_t current_ = 0;
  int count_ = 0;
};

// A dynamic block header whose precode gives the lengths 0-15 a 4-bit code
// each, then the lengths of the `litlen` and `offset` codes in it.
void DynamicHeader(const std::vector<int>& litlen, const std::vector<int>& offset,
                   BitWriter& writer) {
  writer.Value(1, 1);  // last block
  writer.Value(2, 2);  // dynamic
  writer.Value(static_cast<uint32_t>(litlen.size() - 257), 5);
  writer.Value(static_cast<uint32_t>(offset.size() - 1), 5);
  writer.Value(19 - 4, 4);
  // Precode: symbols 0-15 get 4-bit codes (16 of them: complete), 16-18 none.
  static const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  for (int symbol : kOrder) writer.Value(symbol < 16 ? 4 : 0, 3);
  for (int length : litlen) writer.Code(static_cast<uint32_t>(length), 4);
  for (int length : offset) writer.Code(static_cast<uint32_t>(length), 4);
}

TEST(Inflate, BlocksOfEveryTypeDecodeAndDamagedOnesAreRefused) {
  struct Case {
    std::string name;
    Bytes stream;
    size_t size;
    bool good;
    Bytes data;
  };
  std::vector<Case> cases = {
      {"empty fixed block", Bytes("\x03\x00", 2), 0, true, ""},
      {"stored",
       Bytes("\x01\x05\x00\xfa\xff"
             "hello",
             10),
       5, true, "hello"},
      {"empty stored, then stored",
       Bytes("\x00\x00\x00\xff\xff\x01\x02\x00\xfd\xff"
             "hi",
             12),
       2, true, "hi"},
      {"stored length not its complement",
       Bytes("\x01\x05\x00\xfb\xff"
             "hello",
             10),
       5, false, ""},
      {"stored block cut short",
       Bytes("\x01\x05\x00\xfa\xff"
             "hel",
             8),
       5, false, ""},
      {"reserved block type", Bytes("\x07\x00", 2), 0, false, ""},
      {"a byte after the last block", Bytes("\x03\x00\x00", 3), 0, false, ""},
      {"no last block", Bytes("\x02\x00", 2), 0, false, ""},
  };
  {
    // Fixed code: "a", then a match of 3 at distance 1: "aaaa".
    BitWriter w;
    w.Value(1, 1);
    w.Value(1, 2);
    w.Code(0x30 + 'a', 8);  // literals 0-143: 8 bits from 00110000
    w.Code(1, 7);           // 257: length 3
    w.Code(0, 5);           // distance 1
    w.Code(0, 7);           // end of block
    cases.push_back({"fixed literal and match", w.Done(), 4, true, "aaaa"});
  }
  // A fixed block long enough for the fast loop to reach its end (leaving the
  // start of the next byte above the register's bits), a stored block whose
  // data is read past the register, then a last stored block, whose header
  // those bits must not reach. The lengths move the block ends across bytes.
  const auto stored = [](const Bytes& data) {
    const size_t length = data.size();
    return Bytes{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8),
                 static_cast<char>(~length & 0xFF), static_cast<char>((~length >> 8) & 0xFF)} +
           data;
  };
  for (int literals = 300; literals < 308; ++literals) {
    BitWriter w;
    Bytes data;
    w.Value(0, 1);
    w.Value(1, 2);
    for (int i = 0; i < literals; ++i) {
      data += static_cast<char>('a' + i % 26);
      w.Code(0x30 + static_cast<uint32_t>(data.back()), 8);
    }
    w.Code(0, 7);
    w.Value(0, 1);
    w.Value(0, 2);
    Bytes middle;
    for (int i = 0; i < 300; ++i) middle += static_cast<char>(i * 37);
    w.Raw(stored(middle));
    w.Value(1, 1);
    w.Value(0, 2);
    w.Raw(stored("end"));
    data += middle + "end";
    cases.push_back({"fixed, stored, stored after " + std::to_string(literals) + " literals",
                     w.Done(), data.size(), true, data});
  }
  {
    BitWriter w;  // a match before any output
    w.Value(1, 1);
    w.Value(1, 2);
    w.Code(1, 7);
    w.Code(0, 5);
    w.Code(0, 7);
    cases.push_back({"distance before the output", w.Done(), 3, false, ""});
  }
  {
    BitWriter w;  // distance code 30 has a fixed code but no meaning
    w.Value(1, 1);
    w.Value(1, 2);
    w.Code(0x30 + 'a', 8);
    w.Code(1, 7);
    w.Code(30, 5);
    w.Code(0, 7);
    cases.push_back({"distance code 30", w.Done(), 4, false, ""});
  }
  {
    BitWriter w;  // length code 286 likewise
    w.Value(1, 1);
    w.Value(1, 2);
    w.Code(0xC6, 8);  // 280-287: 8 bits from 11000000; 286 is 11000110
    w.Code(0, 7);
    cases.push_back({"length code 286", w.Done(), 0, false, ""});
  }
  // Dynamic blocks: 257 literal/length codes, of which 'a' (length 1) and
  // end-of-block (length 1) are the two, and one distance code.
  auto dynamic = [](std::vector<int> litlen, std::vector<int> offset, bool body) {
    BitWriter w;
    DynamicHeader(litlen, offset, w);
    if (body) {
      // 'a' is code 0, end-of-block code 1 (canonical order by symbol).
      w.Code(0, 1);
      w.Code(0, 1);
      w.Code(1, 1);
    }
    return w.Done();
  };
  std::vector<int> two(257, 0);
  two['a'] = 1;
  two[256] = 1;
  cases.push_back({"dynamic", dynamic(two, {0}, true), 2, true, "aa"});
  std::vector<int> three = two;
  three['b'] = 1;
  cases.push_back({"over-subscribed", dynamic(three, {0}, true), 2, false, ""});
  std::vector<int> incomplete = two;
  incomplete['a'] = 2;
  cases.push_back({"incomplete", dynamic(incomplete, {0}, true), 2, false, ""});
  std::vector<int> no_end = two;
  no_end[256] = 0;
  no_end['b'] = 1;
  cases.push_back({"no end-of-block code", dynamic(no_end, {0}, true), 2, false, ""});
  std::vector<int> many(287, 0);
  many['a'] = 1;
  many[256] = 1;
  cases.push_back({"287 length codes", dynamic(many, {0}, true), 2, false, ""});
  {
    // Repeat code 16 first: nothing to repeat.
    BitWriter w;
    w.Value(1, 1);
    w.Value(2, 2);
    w.Value(0, 5);
    w.Value(0, 5);
    w.Value(19 - 4, 4);
    // Precode: 16 and 0-14 (16 codes of 4 bits), so code 0 is symbol 0 ...
    static const int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                   11, 4,  12, 3, 13, 2, 14, 1, 15};
    for (int symbol : kOrder) w.Value(symbol == 16 || symbol < 15 ? 4 : 0, 3);
    w.Code(15, 4);  // the last code in canonical order: symbol 16
    w.Value(0, 2);
    cases.push_back({"repeat with nothing before", w.Done(), 0, false, ""});
  }
  {
    // Cut short after its header: the zeros past the end decode as 'a' again
    // and again. Refused at once, not once the output is full.
    Bytes out;
    EXPECT_FALSE(InflateInPieces(dynamic(two, {0}, false), 1, out, size_t{64} << 20));
    EXPECT_EQ(out.size(), 0u);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    EXPECT_EQ(InflateWhole(c.stream, out, c.size), c.good);
    if (c.good) {
      EXPECT_EQ(out, c.data);
    }
    EXPECT_EQ(InflateInPieces(c.stream, 1, out, c.size), c.good);
  }
}

TEST(ZipCrc32, TheFastKernelAgreesWithTheTablesAtEveryLengthAndStart) {
  std::mt19937 random(5);
  Bytes data(5000, '\0');
  for (char& c : data) c = static_cast<char>(random());
  for (size_t start = 0; start < 16; ++start) {
    for (size_t length = 0; length + start <= data.size(); length += 1 + length / 7) {
      const char* bytes = data.data() + start;
      ASSERT_EQ(ZipCrc32(0, bytes, length), ZipCrc32ByTable(0, bytes, length)) << length;
    }
  }
  EXPECT_EQ(ZipCrc32(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(ZipCrc32(ZipCrc32(0, data.data(), 1000), data.data() + 1000, 4000), test::Crc32(data));
}

}  // namespace
}  // namespace vorn

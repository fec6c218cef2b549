// For the tests of the CRC kernels (CRC-32/CKSUM's and the ZIP CRC's): the
// table of kernels under test, random data, the exchanged byte orders from
// their definition, and the check of a kernel against its bytewise reference
// on every length, alignment and start register.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "refdata/crc32.h"

namespace vorn {

// A kernel under test, and whether this processor can run it.
template <typename Kernel>
struct KernelCase {
  const char* name;
  Kernel kernel;
  bool (*available)();
};

template <typename Kernel>
void PrintTo(const KernelCase<Kernel>& c, std::ostream* out) {
  *out << c.name;
}

inline bool Always() { return true; }

inline constexpr ByteExchange kAllExchanges[] = {ByteExchange::kNone, ByteExchange::kSwapPairs,
                                                 ByteExchange::kSwapHalves,
                                                 ByteExchange::kReverseWords};

inline std::vector<unsigned char> RandomBytes(size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<unsigned char> bytes(length);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
  return bytes;
}

// The fed order, from its definition: the byte at position p is fed at
// p XOR the exchange, unless that lies past the end.
inline std::vector<unsigned char> Exchanged(const unsigned char* data, size_t length,
                                            ByteExchange exchange) {
  const size_t mask = static_cast<size_t>(exchange);
  std::vector<unsigned char> fed(length);
  for (size_t p = 0; p < length; ++p) fed[p] = data[(p ^ mask) < length ? p ^ mask : p];
  return fed;
}

using BytewiseKernel = uint32_t (*)(uint32_t, const unsigned char*, size_t);

// kernel(reg, data, length) on the bytes at each of `offsets` into `bytes`,
// from each of `registers`, on every length up to `max_length`, against
// `bytewise` over the same bytes in the order `exchange` gives. Returns the
// first case that differs, or "" where none does. `bytes` holds `max_length`
// bytes past the largest offset.
template <typename Kernel>
std::string FirstMismatch(Kernel kernel, BytewiseKernel bytewise, ByteExchange exchange,
                          const std::vector<unsigned char>& bytes,
                          const std::vector<size_t>& offsets,
                          const std::vector<uint32_t>& registers, size_t max_length) {
  for (size_t offset : offsets) {
    const unsigned char* data = bytes.data() + offset;
    // The whole words of every length are those of the longest; only the
    // bytes behind them depend on the length.
    const std::vector<unsigned char> words = Exchanged(data, max_length, exchange);
    for (uint32_t reg : registers) {
      uint32_t expected_words = reg;  // after the whole words of `length`
      for (size_t length = 0; length <= max_length; ++length) {
        const size_t whole = length & ~size_t{3};
        const std::vector<unsigned char> rest = Exchanged(data + whole, length - whole, exchange);
        const uint32_t expected = bytewise(expected_words, rest.data(), rest.size());
        const uint32_t got = kernel(reg, data, length);
        if (got != expected) {
          return "exchange " + std::to_string(static_cast<unsigned>(exchange)) + " offset " +
                 std::to_string(offset) + " length " + std::to_string(length) + " reg " +
                 std::to_string(reg) + ": " + std::to_string(got) +
                 " != " + std::to_string(expected);
        }
        if (length % 4 == 3) expected_words = bytewise(expected_words, &words[whole], 4);
      }
    }
  }
  return "";
}

// FirstMismatch for a kernel that takes the order as its last argument, in
// every order: the plain one at `plain_offsets`, the others at
// `exchanged_offsets`.
template <typename ExchangedKernel>
std::string FirstMismatchInEveryOrder(ExchangedKernel kernel, BytewiseKernel bytewise,
                                      const std::vector<unsigned char>& bytes,
                                      const std::vector<size_t>& plain_offsets,
                                      const std::vector<size_t>& exchanged_offsets,
                                      const std::vector<uint32_t>& registers, size_t max_length) {
  for (ByteExchange exchange : kAllExchanges) {
    const auto in_order = [&](uint32_t reg, const unsigned char* data, size_t length) {
      return kernel(reg, data, length, exchange);
    };
    std::string mismatch = FirstMismatch(
        in_order, bytewise, exchange, bytes,
        exchange == ByteExchange::kNone ? plain_offsets : exchanged_offsets, registers, max_length);
    if (!mismatch.empty()) return mismatch;
  }
  return "";
}

// Offsets 0 to 63: every alignment within a 64-byte vector.
inline std::vector<size_t> EveryVectorAlignment() {
  std::vector<size_t> offsets;
  for (size_t offset = 0; offset < 64; ++offset) offsets.push_back(offset);
  return offsets;
}

// Several alignments within a 64-byte vector, for the exchanged orders.
inline std::vector<size_t> SomeAlignments() { return {0, 1, 2, 3, 7, 16, 33, 63}; }

}  // namespace vorn

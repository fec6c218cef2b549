// CRC-32/CKSUM: polynomial 0x04C11DB7, most significant bit first, initial
// register 0, final complement. Check value (of "123456789"): 0x765E7680.
//
// The Crc32* functions carry a running register: start with 0, feed the bytes,
// and complement the result to finish. All kernels give identical registers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn {

// One table look-up per byte: the reference kernel.
uint32_t Crc32Bytewise(uint32_t reg, const unsigned char* data, size_t length);

// Portable kernel (slicing-by-8).
uint32_t Crc32Portable(uint32_t reg, const unsigned char* data, size_t length);

// True when this processor has the carry-less multiplication that
// Crc32Hardware needs.
bool HasHardwareCrc32();

// Carry-less multiplication folding. REQUIRES: HasHardwareCrc32().
uint32_t Crc32Hardware(uint32_t reg, const unsigned char* data, size_t length);

// True when this processor (and its operating system) has the carry-less
// multiplication on 512-bit vectors that Crc32Hardware512 needs.
bool HasHardware512Crc32();

// Carry-less multiplication folding on 512-bit vectors.
// REQUIRES: HasHardware512Crc32() (which implies HasHardwareCrc32()).
uint32_t Crc32Hardware512(uint32_t reg, const unsigned char* data, size_t length);

// The fastest kernel this processor has (chosen once, at first use).
uint32_t Crc32Update(uint32_t reg, const unsigned char* data, size_t length);

// Of the three forms of a kernel (CRC-32/CKSUM's or the ZIP CRC's, plain or
// exchanged), the fastest this processor has.
template <typename Kernel>
Kernel FastestCrc32Kernel(Kernel hardware512, Kernel hardware, Kernel portable) {
  return HasHardware512Crc32() ? hardware512 : HasHardwareCrc32() ? hardware : portable;
}

// The order in which the bytes of a piece of data are fed: each byte at
// position p (counted from the start of the piece) is fed at p XOR the value.
// kSwapPairs exchanges the two bytes of every 16-bit word, kSwapHalves the two
// 16-bit halves of every 32-bit word, kReverseWords does both (every 32-bit
// word reversed). A byte whose partner lies past the end of the piece is fed
// where it lies.
enum class ByteExchange : unsigned {
  kNone = 0,
  kSwapPairs = 1,
  kSwapHalves = 2,
  kReverseWords = 3
};

// Brings `data` into the order `exchange` feeds it in, in place.
void ExchangeBytes(unsigned char* data, size_t length, ByteExchange exchange);

// The Crc32* kernels above over the bytes of `data` in the order `exchange`
// gives, which is the register of ExchangeBytes and then the plain kernel. The
// carry-less kernels exchange the bytes as they load them, at no cost; the
// portable one exchanges a copy, a few hundred bytes at a time.
uint32_t Crc32PortableExchanged(uint32_t reg, const unsigned char* data, size_t length,
                                ByteExchange exchange);
// REQUIRES: HasHardwareCrc32().
uint32_t Crc32HardwareExchanged(uint32_t reg, const unsigned char* data, size_t length,
                                ByteExchange exchange);
// REQUIRES: HasHardware512Crc32().
uint32_t Crc32Hardware512Exchanged(uint32_t reg, const unsigned char* data, size_t length,
                                   ByteExchange exchange);
// The fastest of them this processor has.
uint32_t Crc32UpdateExchanged(uint32_t reg, const unsigned char* data, size_t length,
                              ByteExchange exchange);

// `kernel` (either CRC's, which carries a register as the Crc32* ones do) over
// the bytes of `data` in the order `exchange` gives, exchanged in a copy a few
// hundred bytes at a time: the portable kernels' way to an exchanged order.
uint32_t Crc32ExchangedInCopies(uint32_t reg, const unsigned char* data, size_t length,
                                ByteExchange exchange,
                                uint32_t (*kernel)(uint32_t, const unsigned char*, size_t));

// The register `reg` after `length` zero bytes. CRC is linear, so the register
// after feeding data D on top of A equals Crc32Update(0, D) ^ Crc32Shift(A, |D|):
// one pass over the data serves two registers.
uint32_t Crc32Shift(uint32_t reg, uint64_t length);

}  // namespace vorn

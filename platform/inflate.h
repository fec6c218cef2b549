// DEFLATE (RFC 1951), the method of nearly every ZIP member, decompressed
// whole into an output of known size, the stream read piece by piece. Used
// where a member is read into memory (zip_directory.h); whatever it does not
// take goes to libarchive, which decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vorn {

// Reads up to `size` further bytes of the stream into `into`; 0 at its end.
using InflateInput = std::function<size_t(unsigned char* into, size_t size)>;
// Takes the next `size` bytes of output; false when it cannot.
using InflateOutput = std::function<bool(const unsigned char* data, size_t size)>;

// Decompresses the raw DEFLATE stream that `input` gives, handing its bytes
// to `output` in order, in pieces of up to 256 KiB. True only when the stream
// is well formed, its last block ends the input (as a ZIP member's stream
// fills its compressed size; only the bits that complete the last byte
// follow it) and it gives exactly `out_size` bytes (never more reach
// `output`). A
// stream is refused where zlib refuses it: a reserved block type, a stored
// block whose length does not match its complement, too many length or
// distance codes, a code that is over-subscribed or incomplete (but for a
// single code of one bit), a missing end-of-block code, a repeat with nothing
// before it or past the lengths, a code the table does not hold, a distance
// further back than the output.
bool Inflate(const InflateInput& input, const InflateOutput& output, uint64_t out_size);

// The same for a stream held whole at `in`, into `out` (which may be written
// in part when it fails).
bool Inflate(const unsigned char* in, size_t in_size, unsigned char* out, size_t out_size);

}  // namespace vorn

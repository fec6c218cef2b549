// The bytes of a listing in order, as the entry reader (refdata/
// listing_entry.h) takes them: a view of the listing held whole in memory (a
// file viewed whole, a test's string), or a stream read in large blocks. A
// view may also begin anywhere in a listing, at the start of an entry, so
// that a part of a listing can be read on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace vorn {

struct ListingBytes {
  ListingBytes() = default;
  ListingBytes(const ListingBytes&) = delete;
  ListingBytes& operator=(const ListingBytes&) = delete;
  ListingBytes(ListingBytes&&) = default;  // a stream's window stays where it is
  ListingBytes& operator=(ListingBytes&&) = default;

  // The bytes of `view`, whose first byte lies at `offset` in the listing.
  static ListingBytes OfView(std::string_view view, uint64_t offset = 0);

  // The bytes of `stream` from where it stands (offset 0), read in blocks of
  // `block_size` into a buffer of this record's own. REQUIRES: block_size > 0.
  static ListingBytes OfStream(std::FILE* stream, std::size_t block_size = std::size_t{1} << 20);

  // The offset in the listing of the next byte to be taken.
  uint64_t Position() const { return window_offset + at; }

  // Makes the next bytes of the stream the window; false at the end of the
  // bytes (and after a read error, which sets `failed`). A view has no more.
  bool Refill();

  // The window: data[at, end) are the bytes not yet taken.
  const char* data = nullptr;
  std::size_t at = 0;
  std::size_t end = 0;
  uint64_t window_offset = 0;  // offset of data[0] in the listing

  std::FILE* stream = nullptr;  // null for a view
  std::vector<char> buffer;     // a stream's window
  bool failed = false;          // a read of the stream failed: its bytes ended there
};

}  // namespace vorn

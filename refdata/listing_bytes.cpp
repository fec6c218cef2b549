/*
 * Supplies a listing's bytes through a window: fixed for a view, replaced by each successful
 * Refill for a stream.
 */
#include "refdata/listing_bytes.h"

namespace vorn {

ListingBytes ListingBytes::OfView(std::string_view view, uint64_t offset) {
  ListingBytes bytes;
  bytes.data = view.data();
  bytes.end = view.size();
  bytes.window_offset = offset;
  return bytes;
}

ListingBytes ListingBytes::OfStream(std::FILE* stream, std::size_t block_size) {
  ListingBytes bytes;
  bytes.stream = stream;
  bytes.buffer.resize(block_size);
  bytes.data = bytes.buffer.data();
  return bytes;
}

bool ListingBytes::Refill() {
  if (stream == nullptr || failed) return false;
  // Here end is still the old window's size, so this must come before fread's result replaces it.
  window_offset += end;
  at = 0;
  end = std::fread(buffer.data(), 1, buffer.size(), stream);
  if (std::ferror(stream)) failed = true;
  return end > 0;
}

}  // namespace vorn

/*
 * Hands out the bytes already in memory first, then refills one buffer from the stream,
 * overwriting the piece before.
 */
#include "refdata/dat_source.h"

namespace vorn {
namespace {

constexpr size_t kReadBlock = size_t{128} << 10;

}  // namespace

std::string_view DatSource::Next() {
  if (!pending_.empty()) {
    std::string_view piece = pending_;
    pending_ = {};
    return piece;
  }
  if (stream_ == nullptr) return {};
  buffer_.resize(kReadBlock);
  const size_t got = std::fread(buffer_.data(), 1, buffer_.size(), stream_);
  if (got == 0) {
    failed_ = std::ferror(stream_) != 0;
    // Later calls now return empty without reading again; the stream is not closed here.
    stream_ = nullptr;
  }
  return {buffer_.data(), got};
}

}  // namespace vorn

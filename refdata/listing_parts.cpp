#include "refdata/listing_parts.h"

#include <algorithm>

#include "refdata/listing_fields.h"

namespace vorn {
namespace {

// The start of the line after the one that holds `at` (the listing's end when
// there is none).
uint64_t NextLineStart(std::string_view listing, uint64_t at) {
  const std::size_t line_feed = listing.find('\n', at);
  return line_feed == std::string_view::npos ? listing.size() : line_feed + 1;
}

}  // namespace

std::vector<uint64_t> ListingPartStarts(std::string_view listing, int parts) {
  std::vector<uint64_t> starts(static_cast<std::size_t>(std::max(parts, 1)), 0);
  const uint64_t size = listing.size();
  for (std::size_t k = 1; k < starts.size(); ++k) {
    const uint64_t share = size / starts.size() * k + size % starts.size() * k / starts.size();
    // The first line that begins at or after the share...
    uint64_t at = share == 0 || listing[share - 1] == '\n' ? share : NextLineStart(listing, share);
    // ...that is no entry's second line and not the empty line.
    while (at < size && (listing[at] == kGroupOpen || listing[at] == kEntriesEnd)) {
      at = NextLineStart(listing, at);
    }
    starts[k] = std::max(at, starts[k - 1]);
  }
  return starts;
}

}  // namespace vorn

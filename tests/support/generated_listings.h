// Listings made at random for the tests that read one on several threads:
// entries of the shapes the readers meet (two-line entries with checksums,
// one-line entries, titles and checksums that repeat, keys cut and whole,
// blank titles, entries out of an archive), in the columns vornscan writes.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "tests/support/listing_fixtures.h"

namespace vorn::test {

struct GeneratedListingShape {
  bool one_line_entries = true;       // some entries have no second line
  bool titles_in_third_field = true;  // some second lines hold a title, not a checksum
  bool summary = true;                // the summary block ends the listing
  bool cut_at_end = false;            // the listing ends inside its last entry
};

inline std::string GeneratedListing(std::mt19937& random, std::size_t entries,
                                    const GeneratedListingShape& shape = {}) {
  // Few titles and checksums, so that keys and checksums repeat; titles of
  // up to 13 characters make whole keys, longer ones cut keys.
  static const char* const kTitles[] = {"ZELDA",
                                        "SUPER MARIO WORLD",
                                        "SUPER MARIO WORLD 2",
                                        "SUPER MARIO W",
                                        "F-ZERO",
                                        "",
                                        "SONIC THE HEDGEHOG",
                                        "TETRIS",
                                        "A]B [C] D",
                                        "PILOTWINGS"};
  static const char* const kTypes[] = {"SNES", "GB  ", "SGEN", "N64 ", "UNKN", "12  ", "    "};
  std::string listing;
  for (std::size_t i = 0; i < entries; ++i) {
    std::string file_name = "G";
    file_name.append(std::to_string(random() % 500)).append(".BIN");
    const std::string title = random() % 13 == 0 ? std::string(30, ' ') : kTitles[random() % 10];
    const std::string type = kTypes[random() % 7];
    std::string first = FirstLine(file_name, type, title);
    if (random() % 11 == 0) {
      // Out of an archive: the member's name after the archive's.
      std::string member = Padded("ARCHIVE.ZIP", 12);
      member.append("  File=").append(Padded(file_name, 12)).append("  ");
      first = member.append(first.substr(EntryPrefix(file_name).size()));
    }
    if (shape.one_line_entries && random() % 4 == 0) {
      listing += first;
      continue;
    }
    const uint32_t checksum = random() % 6 == 0 ? 0 : 0x10000 * (random() % 300) + 7;
    listing += first + SecondLine(shape.titles_in_third_field && random() % 5 == 0
                                      ? kTitles[random() % 10]
                                      : ChecksumField(checksum));
  }
  if (shape.cut_at_end && !listing.empty()) listing.resize(listing.size() - 1 - random() % 60);
  if (shape.summary && !shape.cut_at_end) listing += kSummaryBlock;
  return listing;
}

}  // namespace vorn::test

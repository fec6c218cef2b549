// Conversion of a two-line listing that carries checksum texts into a
// database file: one record per distinct checksum, in ascending order of
// checksum, with the console type of the entry's type code and the 30 bytes
// of its title column.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "keep/keep_input.h"

namespace vorn {

// One listing entry waiting to become a database record. The title is not
// held: it is fetched back from the listing at title_position.
struct PendingRecord {
  uint32_t checksum = 0;
  uint32_t title_position = 0;  // offset of the title's first byte in the listing
  uint8_t console_type = 0;
};

// Reads the whole listing (a regular file, at its start), then writes the
// records to `database` (open for binary writing, empty). Every error is found
// before anything is written, so it leaves the database empty: "Invalid input
// file" (a field too long), the messages of a listing without a second line
// or without checksums, "Out of memory" or "Out of Memory" (no room for the
// first or a further entry), the listing's ReadFailure, or "No listing entries in %s" (a
// file without one whole entry: a database, a comparison file, an empty file). Entries
// with the checksum 0 or
// 0xFFFFFFFF give no record; of several entries with one checksum the first one in the listing
// gives the record. The titles are copied from `whole_listing`, the listing's bytes in view, when
// the caller has them; else each is read by one positioned read of its 30 bytes. Either way the
// listing is read at most twice. A listing in view is read, sorted and written on `threads`
// threads (0: one per processor, at most 16, but one for less than kListingBytesPerThread per
// thread), with the same database and the same failure as on one.
Status ConvertListing(const KeepInput& listing, std::FILE* database,
                      const std::string_view* whole_listing = nullptr, int threads = 0);

}  // namespace vorn

// The one reader of listing entries, for the programs that read a listing
// back (vornsift's sort, vornkeep's conversion). It finds the fields by the
// marks of refdata/listing_fields.h, not by columns:
//
// - an entry begins with its first byte: the first entry at the listing's
//   start, every later one at the byte after the line end of the entry
//   before it;
// - the file-name field runs from that byte to the first space;
// - the type field runs from the next "[" to the next "/", the title from
//   the next "[" to the next "]"; the rest of the first line is skipped up to
//   and including its line feed;
// - when the next byte is "[", the entry has a second line: its third "["
//   opens the third field, which runs to the next "]"; the rest of that line
//   is skipped up to and including its line feed;
// - after an entry, a carriage return (the empty line before the summary
//   block) or the end of the listing ends the entries.
//
// A field that holds more than kListingFieldLimit bytes before its end mark
// (or before the listing ends) makes the listing unreadable. When the listing
// ends inside a line of an entry, that entry is given as cut, with the fields
// read until then. The reader keeps no more than the fields of one entry, so a listing of
// any size is read in the memory of its window.
//
// Nothing but the place of its first byte ties an entry to the ones before
// it: a reader over ListingBytes::OfView(listing.substr(start), start), where
// `start` is the start of an entry, gives the entries from there on, so the
// parts of a listing cut at entry starts can be read each on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "refdata/listing_bytes.h"
#include "refdata/read_progress.h"

namespace vorn {

// Which fields a reader wants besides the type field and the title.
struct ListingEntryFields {
  // The file-name field, of which the first `file_name_kept` bytes are kept.
  // Without it the type group is looked for from the entry's second byte on
  // (the first byte belongs to the file-name column either way).
  bool file_name = false;
  std::size_t file_name_kept = 0;
  // The second line's third field; without it the second line is skipped
  // unread.
  bool third_field = false;
  // Where the entries read are counted for a progress line; none when null.
  ReadProgress* progress = nullptr;
};

struct ListingEntry {
  uint64_t start = 0;  // offset of the entry's first byte
  // Offset just after the line feed of its last line: where the next entry
  // (or the empty line) begins. For a cut entry, the end of the listing.
  uint64_t end = 0;
  std::string file_name;  // its first file_name_kept bytes
  std::string type_field;
  uint64_t title_position = 0;  // offset of the title's first byte
  std::string title;
  bool two_lines = false;        // a second line follows the first
  bool has_third_field = false;  // the third field was read to its "]"
  std::string third_field;
  bool cut = false;  // the listing ends inside one of its lines
};

struct ListingEntryReader {
  ListingEntryReader(ListingBytes listing_bytes, ListingEntryFields wanted_fields)
      : bytes(std::move(listing_bytes)), wanted(wanted_fields) {}
  ListingEntryReader(const ListingEntryReader&) = delete;
  ListingEntryReader& operator=(const ListingEntryReader&) = delete;
  // Counts the entries read and not counted yet (wanted.progress).
  ~ListingEntryReader();

  ListingBytes bytes;
  ListingEntryFields wanted;
  bool ended = false;  // no entry follows
  // The entries read since they were last counted, from where the first of
  // them begins to where the last ends.
  uint64_t uncounted = 0;
  uint64_t uncounted_start = 0;
  uint64_t uncounted_end = 0;
};

enum class EntryRead {
  kEntry,         // `entry` holds the next entry (perhaps cut: then it is the last)
  kNoMore,        // the entries have ended
  kFieldTooLong,  // a field ran past kListingFieldLimit: no listing; reading stops
};

// Reads the next entry into `entry` (whose strings keep their room from one
// entry to the next).
EntryRead ReadListingEntry(ListingEntryReader& reader, ListingEntry& entry);

}  // namespace vorn

// The decoded header fields of one file, as its entry shows them in the
// listing's columns, kept as values for the file's JSON object
// (listing/entry_json.h). Each decoder (and the unknown-file path) sets them
// where it sets its columns, so the object never parses the lines back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

// A further part of a split image: its path as the decoder opened it.
struct EntryPart {
  std::string path;
  uint64_t size = 0;
};

struct EntryFields {
  std::string family;  // the type code, e.g. "SNES", "GB  ", "UNKN"
  std::string title;   // as the first line shows it, before its cut to 30
  std::string country;
  std::string maker;
  // The size column: megabits (SNES, Genesis, Nintendo 64) or 16 KiB banks
  // (Game Boy); none when the decoder could not tell.
  std::optional<int64_t> megabits;
  std::optional<int64_t> banks;
  std::string memory;                 // the flag group's memory and chip text
  std::optional<bool> copier_header;  // "HDR": stored behind a copier header
  std::string format;                 // the copier or file format: SMC, MGD, BIN, ...
  std::string ident;                  // a Nintendo 64 image's cartridge ident
  std::string domestic_title;         // a Genesis image's second (Japanese) title
  std::optional<uint32_t> checksum;   // the suite's checksum, when it was computed
  std::string database_title;         // the title the database holds for the checksum
  std::vector<EntryPart> parts;       // the further parts of a split image
};

}  // namespace vorn

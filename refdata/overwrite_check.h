// What an existing file must look like for one of the suite's programs to
// write over it. A program writes only over what it writes itself: a file of
// another kind (a listing named where a database goes, a database where the
// listing goes) is refused before anything is read or written, so that two
// names given in the wrong order destroy neither file. An empty file, and a
// name that is no regular file (a device, a FIFO), may always be written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace vorn {

// The kinds of output, by the name their refusal gives them.
enum class OutputKind {
  kListing,      // text: a listing, a sorted or joined listing, the shown records
  kDatabase,     // database records
  kComparison,   // a comparison data file
  kDifference,   // text: vorndiff's report
  kDuplicates,   // text: vornsift's duplicates
  kJsonLines,    // vornscan's JSON Lines: one object a line
  kMissingList,  // text: vornscan's games not found
  kFixdat,       // text: vornscan's DAT of the games not found
};

// How much of an existing file is looked at.
inline constexpr size_t kOverwriteWindow = size_t{64} << 10;

// Whether a file of `size` bytes whose first bytes (up to kOverwriteWindow)
// are `first_bytes` holds nothing that an output of `kind` never holds:
// - text: no zero byte, and not the start of vornscan's JSON Lines
//   ('{"path":'), which no listing line begins with;
// - database records: a whole number of 35-byte records, and no line end
//   (CR or LF) in a record's title, where a listing's lines have theirs;
// - a comparison data file: a comparison head (BeginsWithComparisonHead in
//   refdata/comparison_record.h), then records in listing order (each entry
//   ends at or after its start, and starts at or after the entry before it
//   ends; a trailing piece is no record);
// - JSON Lines: every line begins with "{", and no byte below 0x20 but the
//   line feed, nor 0x7F, is in it (the strings escape them).
// An empty file holds nothing.
bool MayOverwrite(OutputKind kind, std::string_view first_bytes, uint64_t size);

// Whether the file holds database records, as MayOverwrite(kDatabase) tells.
bool HoldsDatabaseRecords(std::string_view first_bytes, uint64_t size);

// False when `path` is a regular file (links followed) that is not a whole
// number of database records; true otherwise, for a pipe and a file that
// cannot be read too.
bool MayHoldDatabaseRecords(const std::string& path);

// Fails with "Will not overwrite %s: it is not a NAME file\n" (NAME: listing,
// database, comparison, difference, duplicates, JSON Lines, missing list,
// fixdat) when `path` is a regular file
// (links followed) that MayOverwrite refuses. Ok when it does not exist, is
// no regular file, or cannot be read.
Status CheckOverwrite(const std::string& path, OutputKind kind);

}  // namespace vorn

// The scratch files of vorndiff hold one comparison data file's records sorted
// by checksum, 10 bytes each, little-endian, nothing between the fields:
//
//   offset 0, 4 bytes  entry_start   where the entry starts in the listing file
//   offset 4, 2 bytes  entry_length  entry_end - entry_start, taken to 16 bits
//   offset 6, 4 bytes  checksum
//
// They lie in the current directory under fixed names. Each is created new
// (never over an existing entry or through a link) and removed on every way
// out of the run, so an entry of that name in the way means another run, live
// or killed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/owned_file.h"
#include "platform/status.h"
#include "refdata/comparison_record.h"

namespace vorn {

inline constexpr int kScratchRecordSize = 10;

// The scratch files' names: the two collections' and the database comparison's.
inline constexpr char kFirstScratchName[] = "VORNDAT1.TMP";
inline constexpr char kSecondScratchName[] = "VORNDAT2.TMP";
inline constexpr char kDatabaseScratchName[] = "VORNSCAN.TMP";

// The records of `comparison_file` (positioned after its head) up to the last
// whole one, in file order. Fails with "Could not read file %s" with
// `comparison_name` when the comparison file could not be read to its end:
// part of a collection would make a comparison report entries that the
// collection has.
Result<std::vector<ComparisonRecord>> ReadRecords(std::FILE* comparison_file,
                                                  std::string_view comparison_name);

struct ScratchRecord {
  uint32_t entry_start = 0;
  uint32_t entry_length = 0;  // whole; the file keeps its low 16 bits
  uint32_t checksum = 0;
};

// One scratch file of this run.
class ScratchFile {
 public:
  explicit ScratchFile(std::string name) : name_(std::move(name)) {}
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Creates the file. Fails with "Could not open temp file %s for writing"
  // when an entry of the name exists or the file cannot be made.
  Status Create();

  // Writes `records` (a comparison data file's, in file order) in ascending
  // order of checksum, equal checksums in the reverse of their order in the
  // file, and lets go of them. Fails with "Could not write file %s" when not
  // every record reached the scratch file.
  Status Fill(std::vector<ComparisonRecord> records);

  // Goes back to the first record. Fails with `message` (a format with one
  // "%s" for the name) when that fails.
  Status StartReading(std::string_view message);

  // Reads the next record, its entry_length whole; false when none is left.
  bool Next(ScratchRecord& record);

  // The entry_start of the record `ahead` records after the last one Next
  // gave, when it has been read already; else nothing is set and false.
  bool PeekStart(size_t ahead, uint32_t& entry_start) const;

 private:
  std::string name_;
  OwnedFile file_;
  bool created_ = false;
  // Entries of 64 KiB or more, whose length the 16-bit field cannot hold:
  // their place in the sorted file and their whole length.
  std::vector<std::pair<uint64_t, uint32_t>> long_entries_;
  uint64_t next_index_ = 0;
  size_t next_long_ = 0;
  // Records read from the file and not yet taken.
  std::vector<unsigned char> piece_;
  size_t piece_at_ = 0;
};

}  // namespace vorn

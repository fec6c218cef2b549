// The driver's own settings, read from the option list and used by the walk and
// the archive expansion. What the examination of every file reads (switches,
// database, which files entries are rendered for) is ScanSettings
// (listing/scan_settings.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/archive_kinds.h"

namespace vorn {

// The threads a scan uses unless -threads= says: the processors the process
// may run on, at most kMaximumThreads.
inline constexpr int kMaximumThreads = 16;

// The scratch directory under the temp directory, which archive expansion
// uses and empties.
inline constexpr char kScratchDirectoryName[] = "VORNINFO.XXX";

struct ScanOptions {
  std::vector<std::string> include_patterns;   // "*.*" when none is given
  std::vector<std::string> exclude_patterns;   // -x=
  std::string scan_directory;                  // ends in "/"; "./" when none is given
  std::string temp_directory;                  // -temp=, else the host's default
  std::string listing_name;                    // -out=
  bool archive_kinds[kArchiveKindCount] = {};  // indexed by ArchiveKind
  bool any_archive = false;
  bool recursive = false;       // -r
  bool ignore_unknown = false;  // -i
  bool print_summary = true;    // -ns turns it off
  // Device and inode of each file the run created (-out=, -compfile=): the
  // walk never lists the run's own outputs.
  std::vector<std::pair<uint64_t, uint64_t>> run_outputs;
  bool full_names = false;  // -fullnames: whole paths in the name column
  int threads = 0;          // -threads=; 0: one per processor (at most 16)
  bool quiet = false;       // -quiet: no progress line on standard error
};

// True when the file of `device` and `inode` is one of the run's own outputs.
inline bool IsRunOutput(const ScanOptions& options, uint64_t device, uint64_t inode) {
  for (const auto& output : options.run_outputs) {
    if (output.first == device && output.second == inode) return true;
  }
  return false;
}

}  // namespace vorn

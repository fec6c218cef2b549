// The scan's progress line (platform/status_line.h): the files and archives
// examined, the bytes read and the rate, counted by the one writer as it
// appends the entries, and the folder that the walk is in, which the walk
// sets. Drawn on standard error's terminal unless -quiet; never anywhere
// else.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/status_line.h"

namespace vorn {

// The folder the walk is in, set by the walk and read by the writer, which
// may be another thread.
class WalkedFolder {
 public:
  void Set(std::string_view folder);
  std::string Get() const;

 private:
  mutable std::mutex mutex_;
  std::string folder_;
};

struct ScanProgress {
  StatusLine line;
  WalkedFolder folder;
  uint64_t bytes_examined = 0;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

// The progress line's text: "1234 files, 56 in 3 archives, 1.2 GiB at
// 85.0 MiB/s  roms/snes/": the plain files and the files in archives
// examined, the archives, the bytes of those files and their rate over
// `seconds`, the folder.
std::string ScanProgressText(int64_t files, int64_t archives, int64_t archive_files, uint64_t bytes,
                             double seconds, std::string_view folder);

// "12.3 MiB": `bytes` in the largest binary unit that leaves a number of at
// least 1 (bytes below 1 KiB as "512 B").
std::string ByteCountText(double bytes);

}  // namespace vorn

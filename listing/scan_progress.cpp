/*
 * Formats the progress line from counts the caller passes in, and guards the walked folder's name
 * with a mutex so that two threads can share it.
 */
#include "listing/scan_progress.h"

#include <cstdio>

namespace vorn {

void WalkedFolder::Set(std::string_view folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  folder_.assign(folder);
}

std::string WalkedFolder::Get() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The copy is made while the lock is held, so a later Set cannot change it.
  return folder_;
}

std::string ByteCountText(double bytes) {
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB"};
  char text[48];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%.0f B", bytes);
    return text;
  }
  size_t unit = 0;
  bytes /= 1024;
  // Stops at PiB, the last unit, however large the number; 1572864 bytes is divided twice and
  // gives "1.5 MiB".
  while (bytes >= 1024 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
    bytes /= 1024;
    ++unit;
  }
  std::snprintf(text, sizeof text, "%.1f %s", bytes, kUnits[unit]);
  return text;
}

std::string ScanProgressText(int64_t files, int64_t archives, int64_t archive_files, uint64_t bytes,
                             double seconds, std::string_view folder) {
  char counts[96];
  std::snprintf(counts, sizeof counts, "%lld files, %lld in %lld archives, ",
                static_cast<long long>(files), static_cast<long long>(archive_files),
                static_cast<long long>(archives));
  std::string text = counts;
  text += ByteCountText(static_cast<double>(bytes));
  // With no time elapsed the rate is left out, avoiding a division by zero.
  if (seconds > 0) text += " at " + ByteCountText(static_cast<double>(bytes) / seconds) + "/s";
  if (!folder.empty()) {
    text += "  ";
    text += folder;
  }
  return text;
}

}  // namespace vorn

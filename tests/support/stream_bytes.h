// Bytes into and out of C streams, for the tests and the fuzz targets alike
// (no test framework needed).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vorn::test {

// Writes `bytes` into `file` and goes back to its start; false when not every
// byte was written.
inline bool FillAndRewind(std::FILE* file, std::string_view bytes) {
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fflush(file);
  std::rewind(file);
  return written;
}

// Everything in `file` from its start; the file stays open, positioned at its
// end.
inline std::string ContentsOf(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string bytes;
  char block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  return bytes;
}

}  // namespace vorn::test

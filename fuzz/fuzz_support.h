// Helpers shared by the fuzz targets: a private working folder, whole-file
// reads and writes, anonymous files holding given bytes, and the check that
// turns a broken property into a crash the fuzzer reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/stream_bytes.h"

namespace vorn::fuzz {

// Reports `what` and aborts, so that the fuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "property failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

#define VORN_FUZZ_CHECK(condition)                    \
  do {                                                \
    if (!(condition)) ::vorn::fuzz::Fail(#condition); \
  } while (false)

// Makes a fresh folder under $TMPDIR (or /tmp), makes it the working
// directory and returns its path. Every file a target names by a relative
// path lands there. Called once, from LLVMFuzzerInitialize.
std::string EnterPrivateDirectory();

// Removes everything inside the working directory made by
// EnterPrivateDirectory (the folder itself stays).
void EmptyPrivateDirectory();

// Standard output goes to /dev/null: the programs print every listing line
// to the screen as well, and the fuzzer has no use for it.
void SilenceStandardOutput();

// EnterPrivateDirectory and SilenceStandardOutput, for the targets that run
// code which prints what it lists. Called once, from LLVMFuzzerInitialize.
void EnterQuietPrivateDirectory();

void WriteWholeFile(const std::string& path, std::string_view bytes);
std::string ReadWholeFile(const std::string& path);

// A new empty file open for reading and writing, already unlinked, in the
// private folder (which run.sh puts on a memory file system).
std::FILE* AnonymousFile();

// An anonymous file holding `bytes`, positioned at its start.
std::FILE* FileWith(std::string_view bytes);

// Everything in `file` (which stays open, positioned at its end).
using test::ContentsOf;

// Reads fuzz input front to back; past the end every read gives zeros.
struct InputReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint32_t Number(int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
    return value;
  }
  // The next `count` bytes (fewer at the end).
  std::string_view Take(size_t count) {
    size_t n = count < size - at ? count : size - at;
    std::string_view piece(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return piece;
  }
  std::string_view Rest() { return Take(size - at); }
  bool Empty() const { return at >= size; }
};

// Splits `text` at every `separator`.
std::vector<std::string> Split(std::string_view text, char separator);

}  // namespace vorn::fuzz

// The byte streams that vornsift reads listings from and writes them to.
// Both are plain records over either an open std::FILE* or memory, so the
// program uses files and the tests and fuzz targets use strings, through the
// same sort and join code. Reads and writes go in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "refdata/read_progress.h"

namespace vorn {

struct ListingInput {
  std::FILE* file = nullptr;         // when set, the bytes come from here (binary mode)
  std::string_view memory;           // otherwise from here
  std::string name;                  // the file's name, as the messages name it
  std::uint64_t position = 0;        // next byte of a sequential read of `memory`
  bool failed = false;               // a read or seek went wrong (not the end of input)
  ReadProgress* progress = nullptr;  // where the entries read are counted, when set
};

// "Could not read file NAME": the input did not give all of its bytes.
Status ReadFailure(const ListingInput& input);

// Up to `size` bytes of the sequential read into `dest`; 0 at the end of the
// input or after a failure (then `failed` is set).
std::size_t ReadBlock(ListingInput& input, char* dest, std::size_t size);

// Exactly `size` bytes starting at `offset` into `dest`; false (and `failed`
// set) when they cannot be read, for example because the input shrank or is a
// pipe that cannot be read a second time.
bool ReadAt(ListingInput& input, std::uint64_t offset, char* dest, std::size_t size);

// True when the input can be read again by position (a pipe cannot).
bool CanReadAgain(ListingInput& input);

struct ListingOutput {
  std::FILE* file = nullptr;      // when set, the bytes go here
  std::string* memory = nullptr;  // otherwise they are appended here
  // The screen gets the listing without carriage returns; files get it as read.
  bool strip_carriage_returns = false;
  std::vector<char> pending;     // buffer of bytes not yet handed to `file`
  std::size_t pending_size = 0;  // bytes of `pending` in use
  bool failed = false;           // a write went wrong
};

void Write(ListingOutput& output, std::string_view bytes);

// Hands the buffered bytes to the file (and the file's own buffer to the
// system); sets `failed` when that does not work.
void Flush(ListingOutput& output);

}  // namespace vorn

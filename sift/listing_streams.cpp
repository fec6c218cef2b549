/*
 * Moves listing bytes between the sort and join code and either a stdio file or memory: on input a
 * set `file` wins, on output a set `memory` does. A failure sticks in `failed` and stops later
 * file reads and writes, so a caller may check it once at the end. Bytes for a file gather in
 * `pending` until room runs out, so a writer must finish with Flush.
 */
#include "sift/listing_streams.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "refdata/named_message.h"

namespace vorn {

namespace {

// Large enough that writing costs one system call per megabyte.
constexpr std::size_t kOutputBufferBytes = std::size_t{128} << 10;

bool SeekTo(std::FILE* file, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) return false;
  return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
}

void WriteThrough(ListingOutput& output, const char* data, std::size_t size) {
  if (size == 0) return;
  if (output.memory != nullptr) {
    output.memory->append(data, size);
    return;
  }
  if (output.file == nullptr || output.failed) return;
  if (std::fwrite(data, 1, size, output.file) != size) output.failed = true;
}

void Append(ListingOutput& output, const char* data, std::size_t size) {
  if (output.memory != nullptr) {
    output.memory->append(data, size);
    return;
  }
  if (output.pending.size() != kOutputBufferBytes) output.pending.resize(kOutputBufferBytes);
  // The pending bytes go out first so that the file keeps their order; a chunk as large as the
  // whole buffer then skips the copy.
  if (kOutputBufferBytes - output.pending_size < size) {
    WriteThrough(output, output.pending.data(), output.pending_size);
    output.pending_size = 0;
    if (size >= kOutputBufferBytes) {
      WriteThrough(output, data, size);
      return;
    }
  }
  std::memcpy(output.pending.data() + output.pending_size, data, size);
  output.pending_size += size;
}

}  // namespace

Status ReadFailure(const ListingInput& input) {
  return NamedFailure("Could not read file %s\n", input.name);
}

std::size_t ReadBlock(ListingInput& input, char* dest, std::size_t size) {
  if (input.failed || size == 0) return 0;
  if (input.file == nullptr) {
    if (input.position >= input.memory.size()) return 0;
    std::size_t count = std::min<std::uint64_t>(size, input.memory.size() - input.position);
    std::memcpy(dest, input.memory.data() + input.position, count);
    input.position += count;
    return count;
  }
  std::size_t count = std::fread(dest, 1, size, input.file);
  // A short count may just be the end of the file; ferror tells the two apart. Bytes read before
  // the error are still returned.
  if (count < size && std::ferror(input.file)) input.failed = true;
  return count;
}

bool ReadAt(ListingInput& input, std::uint64_t offset, char* dest, std::size_t size) {
  if (input.failed) return false;
  if (input.file == nullptr) {
    // Subtracting after the offset check cannot overflow as offset + size could: with 10 bytes,
    // offset 8 leaves 2, so a size of 3 fails.
    if (offset > input.memory.size() || input.memory.size() - offset < size) {
      input.failed = true;
      return false;
    }
    std::memcpy(dest, input.memory.data() + offset, size);
    return true;
  }
  // This moves the file's position, which ReadBlock shares; the memory branch leaves `position`
  // alone.
  if (!SeekTo(input.file, offset) || std::fread(dest, 1, size, input.file) != size) {
    input.failed = true;
    return false;
  }
  return true;
}

bool CanReadAgain(ListingInput& input) {
  if (input.file == nullptr) return true;
  return std::fseek(input.file, 0, SEEK_CUR) == 0 && std::ftell(input.file) >= 0;
}

void Write(ListingOutput& output, std::string_view bytes) {
  if (!output.strip_carriage_returns) {
    Append(output, bytes.data(), bytes.size());
    return;
  }
  while (!bytes.empty()) {
    std::size_t cr = bytes.find('\r');
    std::size_t run = cr == std::string_view::npos ? bytes.size() : cr;
    Append(output, bytes.data(), run);
    // The carriage return that ended the run is skipped too: "a\r\nb" gives "a", then "\nb".
    bytes.remove_prefix(run == bytes.size() ? run : run + 1);
  }
}

void Flush(ListingOutput& output) {
  WriteThrough(output, output.pending.data(), output.pending_size);
  output.pending_size = 0;
  if (output.file != nullptr && !output.failed && std::fflush(output.file) != 0) {
    output.failed = true;
  }
}

}  // namespace vorn

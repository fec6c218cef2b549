// ZIP members into memory through libarchive (archive_member_bytes.h).
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/archive_member_bytes.h"

namespace vorn {
namespace {

constexpr size_t kReadBlock = size_t{1} << 17;

// Frees the reader on every return path. libarchive does not close a descriptor it was handed
// through archive_read_open_fd, so the caller's stream stays open.
struct ArchiveFree {
  void operator()(archive* reader) const { archive_read_free(reader); }
};

// The text belongs to the reader, so it is copied into a string before the reader is freed.
std::string ErrorOf(archive* reader) {
  const char* text = archive_error_string(reader);
  return text != nullptr ? text : "unknown error";
}

// The member's path as the archive stores it: UTF-8 where the archive says
// so, its bytes otherwise.
std::string PathOf(archive_entry* entry) {
  const char* path = archive_entry_pathname_utf8(entry);
  if (path == nullptr) path = archive_entry_pathname(entry);
  return path != nullptr ? path : "";
}

}  // namespace

Status ReadZipMembersInMemory(
    std::FILE* archive_stream, uint64_t size_limit,
    const std::function<bool(const std::string& path)>& wanted,
    const std::function<bool(const std::string& path, std::string_view bytes)>& take) {
  // libarchive reads the descriptor from its current position, past stdio's buffer, hence the
  // rewind by lseek rather than through the stream.
  const int fd = fileno(archive_stream);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || lseek(fd, 0, SEEK_SET) != 0) {
    return Status::Failure("a ZIP archive is read only from a regular file");
  }
  std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
  if (!reader) return Status::Failure("out of memory");
  archive_read_support_format_zip(reader.get());
  if (archive_read_open_fd(reader.get(), fd, kReadBlock) != ARCHIVE_OK) {
    return Status::Failure("the archive cannot be read (" + ErrorOf(reader.get()) + ")");
  }
  std::string bytes;
  for (;;) {
    archive_entry* entry = nullptr;
    const int result = archive_read_next_header(reader.get(), &entry);
    if (result == ARCHIVE_EOF) return Status();
    if (result == ARCHIVE_RETRY) continue;
    if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
      return Status::Failure("the archive cannot be read (" + ErrorOf(reader.get()) + ")");
    }
    const std::string path = PathOf(entry);
    // A skipped member's data needs no reading: the next header call passes over it.
    if (archive_entry_filetype(entry) != AE_IFREG || !wanted(path)) continue;
    // Refuses an oversized member before any of its data is read. The header may give no size, so
    // the blocks are measured again below.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0 &&
        static_cast<uint64_t>(archive_entry_size(entry)) > size_limit) {
      return Status::Failure("the member " + path + " is larger than " +
                             std::to_string(size_limit) + " bytes");
    }
    // One buffer serves all members, so the view given to `take` holds only during that call.
    bytes.clear();
    for (;;) {
      const void* data = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      const int block = archive_read_data_block(reader.get(), &data, &size, &offset);
      if (block == ARCHIVE_EOF) break;
      if (block != ARCHIVE_OK && block != ARCHIVE_WARN) {
        return Status::Failure("the member " + path + " cannot be read (" + ErrorOf(reader.get()) +
                               ")");
      }
      // Checked before the buffer grows, so it never exceeds the limit: with a limit of 1000, a
      // block of 200 bytes at offset 900 ends at 1100 and fails.
      if (offset < 0 || static_cast<uint64_t>(offset) + size > size_limit) {
        return Status::Failure("the member " + path + " is larger than " +
                               std::to_string(size_limit) + " bytes");
      }
      // A sparse member's holes are zeros.
      const size_t end = static_cast<size_t>(offset) + size;
      // With 100 bytes held, a block of 50 at offset 300 grows the buffer to 350; bytes 100 to 299
      // stay zero.
      if (bytes.size() < end) bytes.resize(end, '\0');
      bytes.replace(static_cast<size_t>(offset), size, static_cast<const char*>(data), size);
    }
    // Members already handed over stay with the caller even if a later one fails the reading.
    if (!take(path, bytes)) return Status();
  }
}

}  // namespace vorn

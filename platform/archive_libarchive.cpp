// ZIP, LHA/LZH, RAR and 7z archives read in process through libarchive, in
// one pass from the start of the archive to its end (a solid 7z block is
// decompressed once, its members in turn) (archive_members.h).
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "platform/archive_members.h"
#include "platform/little_endian.h"
#include "platform/long_path_posix.h"
#include "platform/memory_file.h"
#include "platform/owned_file.h"
#include "platform/stop_signal.h"
#include "platform/zip_crc.h"
#include "platform/zip_directory.h"

namespace vorn {
namespace {

constexpr size_t kReadBlock = 1 << 17;
constexpr const char* kStagedName = "member";

void EnableFormats(archive* reader, ArchiveKind kind) {
  switch (kind) {
    case kZip: archive_read_support_format_zip(reader); break;
    case kLha:
    case kLzh: archive_read_support_format_lha(reader); break;
    case kRar:
      archive_read_support_format_rar(reader);
      archive_read_support_format_rar5(reader);
      break;
    case kSevenZip: archive_read_support_format_7zip(reader); break;
    default: break;
  }
}

bool WriteAt(int fd, const void* data, size_t size, uint64_t offset) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t wrote = pwrite(fd, bytes, size, static_cast<off_t>(offset));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes += wrote;
    size -= static_cast<size_t>(wrote);
    offset += static_cast<uint64_t>(wrote);
  }
  return true;
}

// The reader does not check the checksum of a RAR 1.5-4 member stored
// without compression; that is done here, against the CRC-32 of its file
// header (the header's CRC-16, type, flags and size, then the packed and
// unpacked sizes and the host system come before it; the method byte is at 25).
struct StoredRarCheck {
  bool wanted = false;
  uint32_t expected = 0;
  uint32_t crc = 0;
};

bool ReadAt(int fd, void* data, size_t size, uint64_t offset) {
  return pread(fd, data, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

constexpr unsigned char kRarSignature[7] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
constexpr unsigned kRarFileHeader = 0x74;
constexpr unsigned kRarEnd = 0x7B;
constexpr int kRarBlocksBeforeFile = 16;

// Where the file header of the member just announced begins. The reader
// gives the position where it began looking for the member: for the first
// that is the archive's start (its signature, then the main header), and
// service blocks (a comment, a recovery record) may come before any file
// header. Each block has a CRC-16, its type (at 2), flags (at 3) and its
// header's size (at 5); when the flags have 0x8000, data of the size at 7
// follows the header. -1 when no file header comes within a few blocks.
int64_t FindRarFileHeader(int archive_fd, uint64_t position) {
  unsigned char block[11];
  if (ReadAt(archive_fd, block, sizeof kRarSignature, position) &&
      std::memcmp(block, kRarSignature, sizeof kRarSignature) == 0) {
    position += sizeof kRarSignature;
  }
  for (int blocks = 0; blocks < kRarBlocksBeforeFile; ++blocks) {
    if (!ReadAt(archive_fd, block, 7, position)) return -1;
    if (block[2] == kRarFileHeader) return static_cast<int64_t>(position);
    if (block[2] == kRarEnd) return -1;
    uint64_t size = DecodeLe16(block + 5);
    if (size < 7) return -1;
    if ((DecodeLe16(block + 3) & 0x8000) != 0) {
      if (size < sizeof block || !ReadAt(archive_fd, block, sizeof block, position)) return -1;
      size += DecodeLe32(block + 7);
    }
    position += size;
  }
  return -1;
}

StoredRarCheck CheckForStoredRar(archive* reader, int archive_fd) {
  StoredRarCheck check;
  if (archive_format(reader) != ARCHIVE_FORMAT_RAR) return check;
  la_int64_t start = archive_read_header_position(reader);
  if (start < 0) return check;
  int64_t position = FindRarFileHeader(archive_fd, static_cast<uint64_t>(start));
  unsigned char header[26];
  if (position < 0 || !ReadAt(archive_fd, header, sizeof header, static_cast<uint64_t>(position))) {
    return check;
  }
  if (header[25] != 0x30) return check;
  check.wanted = true;
  check.expected = DecodeLe32(header + 16);
  return check;
}

enum class Copy { kComplete, kIncomplete, kStopped };

// Copies the current member's data into `fd`. A checksum that does not match
// shows as a warning at the member's end, which counts as incomplete too. So
// does a member whose bytes are not, in order and without a gap, the size its
// header declares: the readers check the checksum of the bytes they deliver,
// which for a stored member are all the archive holds of it, whatever size the
// header claims; a header that lies would leave the member short or long.
Copy CopyMember(archive* reader, archive_entry* entry, int fd, uint64_t budget, uint64_t& length,
                StoredRarCheck& check) {
  const bool sized = archive_entry_size_is_set(entry) != 0;
  const uint64_t declared = sized ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
  length = 0;
  for (;;) {
    if (StopRequested()) return Copy::kStopped;
    const void* data = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int result = archive_read_data_block(reader, &data, &size, &offset);
    if (result == ARCHIVE_EOF) break;
    if (result != ARCHIVE_OK || offset < 0 || static_cast<uint64_t>(offset) != length) {
      return Copy::kIncomplete;
    }
    const uint64_t end = length + size;
    if (end > budget || (sized && end > declared)) return Copy::kIncomplete;
    if (size > 0 && !WriteAt(fd, data, size, length)) return Copy::kIncomplete;
    if (check.wanted) check.crc = ZipCrc32(check.crc, data, size);
    length = end;
  }
  if (sized && length != declared) return Copy::kIncomplete;
  if (check.wanted && check.crc != check.expected) return Copy::kIncomplete;
  return Copy::kComplete;
}

// Inflates the ZIP member whose header `reader` just read into `memory_fd`,
// when the archive's central directory lists it as deflated at the position
// the reader stands at (where its data begins) with the size the header
// declares. False, and the reader untouched, otherwise.
bool InflateFromDirectory(archive* reader, archive_entry* entry, int archive_fd,
                          const struct stat& archive_stat, std::optional<ZipDirectory>& directory,
                          int memory_fd) {
  if (archive_entry_is_encrypted(entry) || !archive_entry_size_is_set(entry)) return false;
  if (!directory) {
    directory = ReadZipDirectory(archive_fd, static_cast<uint64_t>(archive_stat.st_size));
  }
  const la_int64_t position = archive_filter_bytes(reader, 0);
  if (position < 0) return false;
  const auto member = directory->find(static_cast<uint64_t>(position));
  if (member == directory->end() ||
      member->second.size != static_cast<uint64_t>(archive_entry_size(entry))) {
    return false;
  }
  return InflateZipMember(archive_fd, static_cast<uint64_t>(position), member->second, memory_fd);
}

// The reader converts member names into the thread's character set; in the
// C locale a name stored as UTF-8 (as archives say of non-ASCII names) would
// be lost. For the archive's reading the thread uses UTF-8: such names come
// as they are stored, names of unknown encoding keep their bytes. The locale
// is made once, for every thread that reads archives, and kept.
locale_t Utf8Locale() {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return utf8;
}

class Utf8Names {
 public:
  Utf8Names() {
    if (Utf8Locale() != static_cast<locale_t>(nullptr)) previous_ = uselocale(Utf8Locale());
  }
  ~Utf8Names() {
    if (previous_ != static_cast<locale_t>(nullptr)) uselocale(previous_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t previous_ = static_cast<locale_t>(nullptr);
};

// The library's reader, freed on every way out.
struct FreeArchive {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReading = std::unique_ptr<archive, FreeArchive>;

}  // namespace

ArchiveOutcome ReadArchiveInProcess(ArchiveKind kind, const std::string& archive_path,
                                    MemberFolders& folders,
                                    const std::function<bool(const std::string&)>& wanted) {
  ArchiveOutcome outcome;
  OwnedDescriptor archive_fd(OpenPath(archive_path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st;
  if (!archive_fd || fstat(archive_fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    outcome.status = ArchiveStatus::kUnreadable;
    return outcome;
  }
  Utf8Names utf8_names;
  const ArchiveReading reader(archive_read_new());
  if (reader == nullptr) {
    outcome.status = ArchiveStatus::kUnreadable;
    return outcome;
  }
  EnableFormats(reader.get(), kind);
  if (archive_read_open_fd(reader.get(), archive_fd.get(), kReadBlock) != ARCHIVE_OK) {
    outcome.status = ArchiveStatus::kUnreadable;
    return outcome;
  }
  std::optional<ZipDirectory> zip_directory;  // read at the first member it may serve
  for (;;) {
    if (StopRequested()) {
      outcome.status = ArchiveStatus::kStopped;
      break;
    }
    archive_entry* entry = nullptr;
    int result = archive_read_next_header(reader.get(), &entry);
    if (result == ARCHIVE_EOF) break;
    if (result == ARCHIVE_RETRY) continue;
    if (result == ARCHIVE_FATAL) {
      // Past a member that failed, the archive's end is that member's
      // failure; anything else is named as the archive's.
      if (outcome.failed_members.empty()) outcome.status = ArchiveStatus::kUnreadable;
      break;
    }
    const char* path = archive_entry_pathname(entry);
    std::string name = MemberBaseName(path != nullptr ? path : "");
    if (name.empty() || archive_entry_filetype(entry) != AE_IFREG || !wanted(name)) continue;
    // A hard link's bytes are those of an earlier member; it carries none
    // of its own, and an empty file in its place would be listed wrongly.
    if ((result != ARCHIVE_OK && result != ARCHIVE_WARN) ||
        archive_entry_hardlink(entry) != nullptr) {
      outcome.failed_members.push_back(name);
      continue;
    }
    uint64_t length = 0;
    StoredRarCheck check = CheckForStoredRar(reader.get(), archive_fd.get());
    Copy copy = Copy::kIncomplete;
    // Into memory, when the caller has room for it there.
    MemoryFile memory;
    if (folders.sink != nullptr) {
      memory = folders.sink->reserve(name, archive_entry_size_is_set(entry)
                                               ? static_cast<uint64_t>(archive_entry_size(entry))
                                               : kUnknownSize);
    }
    if (memory) {
      // A deflated ZIP member is inflated here, straight into its memory
      // file; whatever that does not take, libarchive reads as it reads any.
      if (kind == kZip && !StopRequested() &&
          InflateFromDirectory(reader.get(), entry, archive_fd.get(), st, zip_directory,
                               memory.descriptor())) {
        length = memory.size();
        copy = Copy::kComplete;
      } else {
        copy = CopyMember(reader.get(), entry, memory.descriptor(), memory.size(), length, check);
      }
      if (copy == Copy::kComplete) {
        ExtractedMember member;
        member.name = std::move(name);
        member.size = length;
        member.memory = std::move(memory);
        folders.sink->take(std::move(member));
        continue;
      }
    } else {
      if (archive_entry_size_is_set(entry) &&
          static_cast<uint64_t>(archive_entry_size(entry)) > folders.budget) {
        outcome.failed_members.push_back(name);
        continue;
      }
      OwnedDescriptor staged(folders.OpenStaging()
                                 ? openat(folders.staging.get(), kStagedName,
                                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                          0600)
                                 : -1);
      if (!staged) {
        outcome.failed_members.push_back(name);
        continue;
      }
      copy = CopyMember(reader.get(), entry, staged.get(), folders.budget, length, check);
      const bool closed = staged.Close();
      if (copy == Copy::kComplete && closed && LandMember(folders, kStagedName, name)) {
        folders.budget -= length;
        HandOverLanded(folders, name, length);
        continue;
      }
      unlinkat(folders.staging.get(), kStagedName, 0);
    }
    if (copy == Copy::kStopped) {
      outcome.status = ArchiveStatus::kStopped;
      break;
    }
    outcome.failed_members.push_back(name);
  }
  return outcome;
}

}  // namespace vorn

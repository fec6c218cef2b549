// The end of central directory record is found in the last 64 KiB and 22
// bytes of the file (a comment may stand behind it); a ZIP64 archive's
// record is found through the locator just before it. Each entry of the
// central directory gives the member's method, flags, CRC-32 and sizes and
// where its local header lies; the data follows that header, whose name and
// extra field may differ in length from the central directory's.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/inflate.h"
#include "platform/little_endian.h"
#include "platform/positioned_read.h"
#include "platform/zip_crc.h"
#include "platform/zip_directory.h"

namespace vorn {
namespace {

// A central directory past this size is left to libarchive.
constexpr uint64_t kLargestDirectory = uint64_t{64} << 20;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint16_t kDeflate = 8;
constexpr uint16_t kEncrypted = 0x0001 | 0x0040;
// Sizes and CRC-32 in a descriptor behind the data, which libarchive checks
// against the data too: such a member is left to it.
constexpr uint16_t kDescriptorBehind = 0x0008;

// Exactly `size` bytes of the file open as `fd` from `offset` on.
bool ReadAll(int fd, unsigned char* data, size_t size, uint64_t offset) {
  return ReadAt(fd, offset, data, size) == size;
}

struct DirectoryPlace {
  uint64_t entries = 0;
  uint64_t size = 0;
  uint64_t offset = 0;
};

bool FindDirectory(int fd, uint64_t file_size, DirectoryPlace& place) {
  const uint64_t tail_size = std::min<uint64_t>(file_size, 0xFFFF + 22);
  if (tail_size < 22) return false;
  std::vector<unsigned char> tail(tail_size);
  const uint64_t tail_start = file_size - tail_size;
  if (!ReadAll(fd, tail.data(), tail.size(), tail_start)) return false;
  for (size_t at = tail.size() - 22 + 1; at-- > 0;) {
    const unsigned char* end = tail.data() + at;
    if (DecodeLe32(end) != kEndSignature) continue;
    place.entries = DecodeLe16(end + 10);
    place.size = DecodeLe32(end + 12);
    place.offset = DecodeLe32(end + 16);
    const uint64_t end_position = tail_start + at;
    if (place.entries == 0xFFFF || place.size == 0xFFFFFFFF || place.offset == 0xFFFFFFFF) {
      unsigned char locator[20];
      if (end_position < 20 || !ReadAll(fd, locator, sizeof locator, end_position - 20) ||
          DecodeLe32(locator) != kZip64LocatorSignature) {
        return false;
      }
      unsigned char record[56];
      if (!ReadAll(fd, record, sizeof record, DecodeLe64(locator + 8)) ||
          DecodeLe32(record) != kZip64EndSignature) {
        return false;
      }
      place.entries = DecodeLe64(record + 32);
      place.size = DecodeLe64(record + 40);
      place.offset = DecodeLe64(record + 48);
    }
    return place.size <= kLargestDirectory && place.offset <= file_size &&
           place.size <= file_size - place.offset;
  }
  return false;
}

// The ZIP64 sizes and offset of an entry, those of its 32-bit fields that
// are all ones, in the order of the fields.
void TakeZip64(const unsigned char* extra, size_t extra_size, uint64_t& size, uint64_t& compressed,
               uint64_t& offset) {
  while (extra_size >= 4) {
    const uint32_t id = DecodeLe16(extra);
    const size_t length = std::min<size_t>(DecodeLe16(extra + 2), extra_size - 4);
    if (id == 0x0001) {
      const unsigned char* field = extra + 4;
      size_t left = length;
      for (uint64_t* value : {&size, &compressed, &offset}) {
        if (*value != 0xFFFFFFFF) continue;
        if (left < 8) return;
        *value = DecodeLe64(field);
        field += 8;
        left -= 8;
      }
      return;
    }
    extra += 4 + length;
    extra_size -= 4 + length;
  }
}

}  // namespace

ZipDirectory ReadZipDirectory(int fd, uint64_t file_size) {
  ZipDirectory members;
  DirectoryPlace place;
  if (!FindDirectory(fd, file_size, place)) return members;
  std::vector<unsigned char> directory(place.size);
  if (!ReadAll(fd, directory.data(), directory.size(), place.offset)) return members;
  size_t at = 0;
  for (uint64_t n = 0; n < place.entries && directory.size() - at >= 46; ++n) {
    const unsigned char* entry = directory.data() + at;
    if (DecodeLe32(entry) != kCentralSignature) break;
    const size_t name_size = DecodeLe16(entry + 28);
    const size_t extra_size = DecodeLe16(entry + 30);
    const size_t comment_size = DecodeLe16(entry + 32);
    const size_t entry_size = 46 + name_size + extra_size + comment_size;
    if (entry_size > directory.size() - at) break;
    at += entry_size;
    const uint32_t flags = DecodeLe16(entry + 8);
    if (DecodeLe16(entry + 10) != kDeflate || (flags & (kEncrypted | kDescriptorBehind)) != 0)
      continue;
    ZipDeflated member;
    member.crc = DecodeLe32(entry + 16);
    member.compressed = DecodeLe32(entry + 20);
    member.size = DecodeLe32(entry + 24);
    uint64_t offset = DecodeLe32(entry + 42);
    TakeZip64(entry + 46 + name_size, extra_size, member.size, member.compressed, offset);
    unsigned char local[30];
    if (offset > file_size || !ReadAll(fd, local, sizeof local, offset) ||
        DecodeLe32(local) != kLocalSignature ||
        (DecodeLe16(local + 6) & (kEncrypted | kDescriptorBehind)) != 0 ||
        DecodeLe16(local + 8) != kDeflate) {
      continue;
    }
    const uint64_t data = offset + 30 + DecodeLe16(local + 26) + DecodeLe16(local + 28);
    if (data > file_size || member.compressed > file_size - data) continue;
    members[data] = member;
  }
  return members;
}

bool InflateZipMember(int fd, uint64_t position, const ZipDeflated& member, int memory_fd) {
  // The stream is read piece by piece, and no further than its size.
  uint64_t left = member.compressed;
  const InflateInput input = [fd, &position, &left](unsigned char* into, size_t size) -> size_t {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size, left));
    if (want == 0 || !ReadAll(fd, into, want, position)) return 0;
    position += want;
    left -= want;
    return want;
  };
  // The output goes into the memory file piece by piece, checked as it goes.
  uint32_t crc = 0;
  uint64_t written = 0;
  const InflateOutput output = [memory_fd, &crc, &written](const unsigned char* data, size_t size) {
    crc = ZipCrc32(crc, data, size);
    for (size_t done = 0; done < size;) {
      const ssize_t wrote =
          pwrite(memory_fd, data + done, size - done, static_cast<off_t>(written + done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return false;
      done += static_cast<size_t>(wrote);
    }
    written += size;
    return true;
  };
  return Inflate(input, output, member.size) && crc == member.crc;
}

}  // namespace vorn

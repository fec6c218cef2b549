// The digests that DAT files list of a dump, as the scan takes them of every
// file it examines (when a run wants them): of the ROM as a plain dump holds
// it, and of the file's whole bytes when it begins with a header that dumps
// are often kept with. A DAT rom matches the file by either.
//
// The plain dump: no copier header; the parts of a split image joined in ROM
// order; Genesis SMD and MGD in plain (BIN) order; Nintendo 64 in big-endian
// (.z64) order whatever order the file has; Game Boy and everything else as
// the file holds it (behind a header of ident/dump_headers.h, for a file that
// no decoder recognised). The whole bytes: the file as it holds them, that is
// the header, then the plain dump (for a Genesis SMD file the header, then
// its blocks as they lie; for a split image, the first file's header, then
// the plain dump of all parts).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "refdata/digest_arrays.h"

namespace vorn {

// The sizes that the loaded DATs' roms list where they need a strong digest:
// a rom matches a dump only at its size, so the SHA-1 and MD5 of a file's
// whole bytes (behind a header) are taken only when some rom lists that size
// or lists none.
struct DumpSizes {
  std::vector<uint64_t> sizes;  // sorted
  bool unsized = false;         // some rom lists no size

  bool Wants(uint64_t size) const {
    return unsized || std::binary_search(sizes.begin(), sizes.end(), size);
  }
};

// Which digests a run takes (none by default: no cost when no DAT is loaded).
struct DigestsWanted {
  bool crc32 = false;  // CRC-32 as ZIP has it (refdata/crc32_zip.h)
  bool sha1 = false;
  bool md5 = false;
  // SHA-1 and MD5 of the whole bytes only at these sizes; null: at every
  // size. Those of the plain dump are taken whatever its size, so that a
  // strict scan costs what one pass of SHA-1 over every image costs, and a
  // second pass over a headered file only where some rom may match it.
  std::shared_ptr<const DumpSizes> whole_sizes;

  bool any() const { return crc32 || sha1 || md5; }
};

// One dump's digests: those wanted, over `size` bytes.
struct DumpDigest {
  uint64_t size = 0;
  std::optional<uint32_t> crc32;
  std::optional<Sha1Digest> sha1;
  std::optional<Md5Digest> md5;
};

struct FileDigests {
  DumpDigest plain;
  // The header in front of the plain dump: a copier header, or one of
  // ident/dump_headers.h; 0 when there is none.
  uint64_t header_size = 0;
  // Its bytes, then the plain dump's; only when there is a header.
  std::optional<DumpDigest> whole;
};

}  // namespace vorn

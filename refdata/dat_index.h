// The loaded DATs and the index that matches a file against all of them.
//
// A rom matches a file when it lists a CRC-32 and the file's CRC-32 and size
// (where the rom lists one) are equal. In strict mode a rom matches only when
// its size, its CRC-32 and the strong digest it needs (its SHA-1, or its MD5
// when it lists MD5 but no SHA-1), as far as it lists them, are all equal to
// the file's, and it lists a CRC-32 or that digest; so a rom that lists no
// CRC-32 can match only in strict mode. Nodump roms match nothing.
//
// The catalog does not change once made: lookups are safe from several
// threads at once.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "refdata/dat_file.h"
#include "refdata/file_digests.h"

namespace vorn {

// A rom of a catalog: the index of its DAT in DatCatalog::dats and of the rom
// in that DAT's roms.
struct DatRomRef {
  uint32_t dat = 0;
  uint32_t rom = 0;
  auto operator<=>(const DatRomRef&) const = default;
};

// The strong digests that some rom needs in strict mode.
struct StrongDigests {
  bool sha1 = false;
  bool md5 = false;
};

// Where the entries of a list sorted by CRC-32 lie by the top bits of their
// CRC: those whose CRC's top bits are b in [starts[b], starts[b + 1]). A
// lookup then searches a few entries, not the whole list.
struct CrcBuckets {
  unsigned shift = 31;  // a CRC's top bits are crc32 >> shift
  std::vector<uint32_t> starts;
};

struct DatCatalog {
  std::vector<DatFile> dats;  // in the order they were given

  // The index (made by MakeDatCatalog): the roms that list a CRC-32, with a
  // size and without; those that list none, by the digest they need.
  struct SizedEntry {
    uint64_t size;
    uint32_t crc32;
    DatRomRef rom;
  };
  struct CrcEntry {
    uint32_t crc32;
    DatRomRef rom;
  };
  struct Sha1Entry {
    Sha1Digest sha1;
    DatRomRef rom;
  };
  struct Md5Entry {
    Md5Digest md5;
    DatRomRef rom;
  };
  std::vector<SizedEntry> by_crc_and_size;
  std::vector<CrcEntry> by_crc;
  CrcBuckets crc_and_size_buckets;
  CrcBuckets crc_buckets;
  std::vector<Sha1Entry> by_sha1;
  std::vector<Md5Entry> by_md5;
  StrongDigests strong_digests;
  // The sizes of the roms that list a SHA-1 or MD5.
  std::shared_ptr<const DumpSizes> strong_sizes;
};

// The catalog of `dats` with its index.
DatCatalog MakeDatCatalog(std::vector<DatFile> dats);

// The strong digests that some rom of the catalog needs in strict mode: what
// a strict scan must compute of every file.
inline StrongDigests NeededStrongDigests(const DatCatalog& catalog) {
  return catalog.strong_digests;
}

// The digests a scan takes of every file to match it against the catalog:
// none when it holds no DAT; else the CRC-32 and, in strict mode, the strong
// digests that some rom needs, those of a file's whole bytes only at the
// sizes such roms list.
DigestsWanted DigestsForCatalog(const DatCatalog& catalog, bool strict);

// True when `rom` matches a dump of `digests` (the rule above). A dump
// without a CRC-32 matches only by a strong digest.
bool RomMatches(const DatRom& rom, const DumpDigest& digests, bool strict);

// Replaces the contents of `matches` with every rom of the catalog that
// matches a dump of `digests`, in (dat, rom) order.
void FindMatchingRoms(const DatCatalog& catalog, const DumpDigest& digests, bool strict,
                      std::vector<DatRomRef>& matches);

// The same for a file: the roms that its plain dump or its whole bytes
// match, each once, in (dat, rom) order.
void FindFileMatches(const DatCatalog& catalog, const FileDigests& digests, bool strict,
                     std::vector<DatRomRef>& matches);

inline const DatRom& RomOf(const DatCatalog& catalog, DatRomRef ref) {
  return catalog.dats[ref.dat].roms[ref.rom];
}
inline const DatGame& GameOf(const DatCatalog& catalog, DatRomRef ref) {
  const DatFile& dat = catalog.dats[ref.dat];
  return dat.games[dat.roms[ref.rom].game];
}

}  // namespace vorn

/*
 * Builds the index of a catalog and finds the roms that a file's digests match. MakeDatCatalog
 * puts each rom that is no nodump into at most one list, by the first key it has: CRC-32 with
 * size, CRC-32 alone, SHA-1, MD5. Lookups narrow the CRC lists to a bucket, search by bisection
 * and, in strict mode, confirm each candidate with RomMatches. As no rom is in two lists, one
 * lookup never gives a rom twice; only FindFileMatches, which may run two, has to remove
 * duplicates.
 */
#include "refdata/dat_index.h"

#include <algorithm>
#include <bit>
#include <tuple>
#include <utility>

namespace vorn {
namespace {

// Sorts `entries` by `less`, which orders them by CRC-32 first, and gives
// their buckets (about two entries a bucket): a counting sort by the top bits
// of the CRC, then each bucket sorted on its own.
template <typename Entry, typename Less>
CrcBuckets SortIntoBuckets(std::vector<Entry>& entries, Less less) {
  constexpr int kMostBits = 20;
  // bit_width less one is the base-2 logarithm rounded down: 1000 entries give 9 bits, 512 buckets
  // and a shift of 23. At least 1 bit is kept even for an empty list, because shifting a 32-bit
  // value by 32 is undefined.
  const int bits = std::clamp(static_cast<int>(std::bit_width(entries.size())) - 1, 1, kMostBits);
  CrcBuckets buckets;
  buckets.shift = static_cast<unsigned>(32 - bits);
  buckets.starts.assign((size_t{1} << bits) + 1, 0);
  // Each entry is counted one place above its bucket, so that the running sum leaves in starts[b]
  // the number of entries in lower buckets, which is where b begins. One CRC with top bit 0 and
  // two with 1 give 0, 1, 2 and then 0, 1, 3.
  for (const Entry& entry : entries) ++buckets.starts[(entry.crc32 >> buckets.shift) + 1];
  for (size_t b = 1; b < buckets.starts.size(); ++b) buckets.starts[b] += buckets.starts[b - 1];
  std::vector<Entry> sorted(entries.size());
  // The write positions advance in a copy, since `starts` must still hold the bounds afterwards.
  std::vector<uint32_t> next(buckets.starts.begin(), buckets.starts.end() - 1);
  for (const Entry& entry : entries) sorted[next[entry.crc32 >> buckets.shift]++] = entry;
  // The buckets already follow each other in CRC order, so ordering each one inside puts the whole
  // list in the order of `less`.
  for (size_t b = 0; b + 1 < buckets.starts.size(); ++b) {
    if (buckets.starts[b + 1] - buckets.starts[b] > 1) {
      std::sort(sorted.begin() + buckets.starts[b], sorted.begin() + buckets.starts[b + 1], less);
    }
  }
  entries = std::move(sorted);
  return buckets;
}

// The entries whose CRC-32 has the top bits of `crc32`.
template <typename Entry>
std::span<const Entry> BucketOf(const std::vector<Entry>& entries, const CrcBuckets& buckets,
                                uint32_t crc32) {
  if (buckets.starts.empty()) return {};  // a catalog not made by MakeDatCatalog
  // `starts` has one element more than there are buckets, so b + 1 is valid for the last bucket
  // too.
  const size_t b = crc32 >> buckets.shift;
  return std::span<const Entry>(entries).subspan(buckets.starts[b],
                                                 buckets.starts[b + 1] - buckets.starts[b]);
}

// The entries, sorted by `key_of`, whose key is `key`.
template <typename Entry, typename Key, typename KeyOf>
std::span<const Entry> EntriesWith(std::span<const Entry> entries, const Key& key, KeyOf key_of) {
  // Finds the first entry not below the key, then from there the first above it: for keys 1, 3, 3,
  // 5 and key 3, positions 1 and 3. The entries must be sorted by this same key.
  auto first = std::partition_point(entries.begin(), entries.end(),
                                    [&](const Entry& entry) { return key_of(entry) < key; });
  auto last = std::partition_point(first, entries.end(),
                                   [&](const Entry& entry) { return !(key < key_of(entry)); });
  return {first, last};
}

// Appends to `matches` every rom of the catalog that matches a dump of
// `digests`, in the order of the lists.
void FindMoreMatchingRoms(const DatCatalog& catalog, const DumpDigest& digests, bool strict,
                          std::vector<DatRomRef>& matches) {
  // A rom of the CRC lists whose key is the file's matches it but in strict
  // mode, where the strong digest it lists must match too.
  auto check = [&](const auto& entries) {
    for (const auto& entry : entries) {
      if (!strict || RomMatches(RomOf(catalog, entry.rom), digests, strict)) {
        matches.push_back(entry.rom);
      }
    }
  };
  if (digests.crc32) {
    const uint32_t crc32 = *digests.crc32;
    // A pair compares CRC first and size second, as the list was sorted; the size is thus part of
    // the key and needs no check of its own.
    check(EntriesWith(BucketOf(catalog.by_crc_and_size, catalog.crc_and_size_buckets, crc32),
                      std::pair(crc32, digests.size), [](const DatCatalog::SizedEntry& entry) {
                        return std::pair(entry.crc32, entry.size);
                      }));
    // These roms list no size, so a dump of any size with this CRC is a candidate.
    check(EntriesWith(BucketOf(catalog.by_crc, catalog.crc_buckets, crc32), crc32,
                      [](const DatCatalog::CrcEntry& entry) { return entry.crc32; }));
  }
  // Holds only roms without a CRC-32, which can match in strict mode alone. The key says nothing
  // of a size the rom may list; RomMatches checks that.
  if (strict && digests.sha1) {
    check(EntriesWith(std::span<const DatCatalog::Sha1Entry>(catalog.by_sha1), *digests.sha1,
                      [](const DatCatalog::Sha1Entry& entry) { return entry.sha1; }));
  }
  if (strict && digests.md5) {
    check(EntriesWith(std::span<const DatCatalog::Md5Entry>(catalog.by_md5), *digests.md5,
                      [](const DatCatalog::Md5Entry& entry) { return entry.md5; }));
  }
}

}  // namespace

DatCatalog MakeDatCatalog(std::vector<DatFile> dats) {
  DatCatalog catalog;
  catalog.dats = std::move(dats);
  // Each rom goes into one list: counted first, so that each list is made
  // once at its size.
  size_t sized = 0, crc_only = 0, sha1_only = 0, md5_only = 0;
  // The order of these cases must mirror the filling loop below, or the reserved sizes will not
  // fit the lists.
  for (const DatFile& dat : catalog.dats) {
    for (const DatRom& rom : dat.roms) {
      if (rom.nodump) continue;
      if (rom.crc32 && rom.size) {
        ++sized;
      } else if (rom.crc32) {
        ++crc_only;
      } else if (rom.sha1) {
        ++sha1_only;
      } else if (rom.md5) {
        ++md5_only;
      }
    }
  }
  catalog.by_crc_and_size.reserve(sized);
  catalog.by_crc.reserve(crc_only);
  catalog.by_sha1.reserve(sha1_only);
  catalog.by_md5.reserve(md5_only);
  auto strong_sizes = std::make_shared<DumpSizes>();
  for (uint32_t d = 0; d < catalog.dats.size(); ++d) {
    const std::vector<DatRom>& roms = catalog.dats[d].roms;
    for (uint32_t r = 0; r < roms.size(); ++r) {
      const DatRom& rom = roms[r];
      if (rom.nodump) continue;
      const DatRomRef ref{d, r};
      // Roms with a CRC-32 count here too, as strict mode checks their strong digest as well. One
      // with both digests asks only for SHA-1, the one RomMatches compares.
      if (rom.sha1) {
        catalog.strong_digests.sha1 = true;
      } else if (rom.md5) {
        catalog.strong_digests.md5 = true;
      }
      if (rom.sha1 || rom.md5) {
        if (rom.size) {
          strong_sizes->sizes.push_back(*rom.size);
        } else {
          // Such a rom can match a dump of any size, so no entry in `sizes` could stand for it.
          strong_sizes->unsized = true;
        }
      }
      if (rom.crc32 && rom.size) {
        catalog.by_crc_and_size.push_back({*rom.size, *rom.crc32, ref});
      } else if (rom.crc32) {
        catalog.by_crc.push_back({*rom.crc32, ref});
      } else if (rom.sha1) {
        catalog.by_sha1.push_back({*rom.sha1, ref});
      } else if (rom.md5) {
        catalog.by_md5.push_back({*rom.md5, ref});
      }
    }
  }
  // In all four lists the rom reference breaks ties, which makes the order definite, since
  // std::sort does not keep equal entries in place.
  catalog.crc_and_size_buckets =
      SortIntoBuckets(catalog.by_crc_and_size, [](const auto& a, const auto& b) {
        return std::tie(a.crc32, a.size, a.rom) < std::tie(b.crc32, b.size, b.rom);
      });
  catalog.crc_buckets = SortIntoBuckets(catalog.by_crc, [](const auto& a, const auto& b) {
    return std::tie(a.crc32, a.rom) < std::tie(b.crc32, b.rom);
  });
  std::sort(catalog.by_sha1.begin(), catalog.by_sha1.end(), [](const auto& a, const auto& b) {
    return std::tie(a.sha1, a.rom) < std::tie(b.sha1, b.rom);
  });
  std::sort(catalog.by_md5.begin(), catalog.by_md5.end(), [](const auto& a, const auto& b) {
    return std::tie(a.md5, a.rom) < std::tie(b.md5, b.rom);
  });
  std::vector<uint64_t>& sizes = strong_sizes->sizes;
  // unique drops only equal neighbours, so the sizes are sorted first; then the list is shared as
  // const.
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  catalog.strong_sizes = std::move(strong_sizes);
  return catalog;
}

DigestsWanted DigestsForCatalog(const DatCatalog& catalog, bool strict) {
  DigestsWanted wanted;
  if (catalog.dats.empty()) return wanted;
  // Wanted whenever a DAT is loaded, even if none of its roms lists a CRC-32.
  wanted.crc32 = true;
  if (strict) {
    wanted.sha1 = catalog.strong_digests.sha1;
    wanted.md5 = catalog.strong_digests.md5;
    wanted.whole_sizes = catalog.strong_sizes;
  }
  return wanted;
}

bool RomMatches(const DatRom& rom, const DumpDigest& digests, bool strict) {
  if (rom.nodump) return false;
  if (rom.size && *rom.size != digests.size) return false;
  // Compares optionals: a dump without a CRC-32 differs from any listed one, so the rom does not
  // match.
  if (rom.crc32 && rom.crc32 != digests.crc32) return false;
  // Decides either way: once a SHA-1 is listed, a differing or absent one is final and the MD5 is
  // not consulted.
  if (strict && rom.sha1) return digests.sha1 && *digests.sha1 == *rom.sha1;
  if (strict && rom.md5) return digests.md5 && *digests.md5 == *rom.md5;
  // Reached when no strong digest had to be compared. Without a CRC-32 the rom has at most its
  // size in common with the dump, which is not enough.
  return rom.crc32.has_value();
}

void FindMatchingRoms(const DatCatalog& catalog, const DumpDigest& digests, bool strict,
                      std::vector<DatRomRef>& matches) {
  matches.clear();
  FindMoreMatchingRoms(catalog, digests, strict, matches);
  // The lists are searched one after another, each ordered by its own key, so the matches still
  // need sorting by (dat, rom).
  if (matches.size() > 1) std::sort(matches.begin(), matches.end());
}

void FindFileMatches(const DatCatalog& catalog, const FileDigests& digests, bool strict,
                     std::vector<DatRomRef>& matches) {
  matches.clear();
  FindMoreMatchingRoms(catalog, digests.plain, strict, matches);
  // Adds to the matches of the plain dump; a rom that fits both is now in the list twice, and the
  // sort below brings the two together for unique.
  if (digests.whole) FindMoreMatchingRoms(catalog, *digests.whole, strict, matches);
  if (matches.size() > 1) {
    std::sort(matches.begin(), matches.end());
    matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
  }
}

}  // namespace vorn

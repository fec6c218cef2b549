#include "refdata/dat_index.h"

#include <algorithm>
#include <span>
#include <tuple>
#include <utility>

namespace vorn {

DatCatalog MakeDatCatalog(std::vector<DatFile> dats) {
  DatCatalog catalog;
  catalog.dats = std::move(dats);
  for (uint32_t d = 0; d < catalog.dats.size(); ++d) {
    const std::vector<DatRom>& roms = catalog.dats[d].roms;
    for (uint32_t r = 0; r < roms.size(); ++r) {
      const DatRom& rom = roms[r];
      if (rom.nodump) continue;
      const DatRomRef ref{d, r};
      if (rom.sha1) {
        catalog.strong_digests.sha1 = true;
      } else if (rom.md5) {
        catalog.strong_digests.md5 = true;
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
  std::sort(catalog.by_crc_and_size.begin(), catalog.by_crc_and_size.end(),
            [](const auto& a, const auto& b) {
              return std::tie(a.crc32, a.size, a.rom) < std::tie(b.crc32, b.size, b.rom);
            });
  std::sort(catalog.by_crc.begin(), catalog.by_crc.end(), [](const auto& a, const auto& b) {
    return std::tie(a.crc32, a.rom) < std::tie(b.crc32, b.rom);
  });
  std::sort(catalog.by_sha1.begin(), catalog.by_sha1.end(), [](const auto& a, const auto& b) {
    return std::tie(a.sha1, a.rom) < std::tie(b.sha1, b.rom);
  });
  std::sort(catalog.by_md5.begin(), catalog.by_md5.end(), [](const auto& a, const auto& b) {
    return std::tie(a.md5, a.rom) < std::tie(b.md5, b.rom);
  });
  catalog.by_crc_and_size.shrink_to_fit();
  catalog.by_crc.shrink_to_fit();
  catalog.by_sha1.shrink_to_fit();
  catalog.by_md5.shrink_to_fit();
  return catalog;
}

bool RomMatches(const DatRom& rom, const RomDigests& digests, bool strict) {
  if (rom.nodump) return false;
  if (rom.size && *rom.size != digests.size) return false;
  if (rom.crc32 && *rom.crc32 != digests.crc32) return false;
  if (strict && rom.sha1) return digests.sha1 && *digests.sha1 == *rom.sha1;
  if (strict && rom.md5) return digests.md5 && *digests.md5 == *rom.md5;
  return rom.crc32.has_value();
}

namespace {

// The entries, sorted by `key_of`, whose key is `key`.
template <typename Entry, typename Key, typename KeyOf>
std::span<const Entry> EntriesWith(const std::vector<Entry>& entries, const Key& key,
                                   KeyOf key_of) {
  auto first = std::partition_point(entries.begin(), entries.end(),
                                    [&](const Entry& entry) { return key_of(entry) < key; });
  auto last = std::partition_point(first, entries.end(),
                                   [&](const Entry& entry) { return !(key < key_of(entry)); });
  return {first, last};
}

}  // namespace

void FindMatchingRoms(const DatCatalog& catalog, const RomDigests& digests, bool strict,
                      std::vector<DatRomRef>& matches) {
  matches.clear();
  auto check = [&](const auto& entries) {
    for (const auto& entry : entries) {
      if (RomMatches(RomOf(catalog, entry.rom), digests, strict)) matches.push_back(entry.rom);
    }
  };
  check(EntriesWith(
      catalog.by_crc_and_size, std::pair(digests.crc32, digests.size),
      [](const DatCatalog::SizedEntry& entry) { return std::pair(entry.crc32, entry.size); }));
  check(EntriesWith(catalog.by_crc, digests.crc32,
                    [](const DatCatalog::CrcEntry& entry) { return entry.crc32; }));
  if (strict && digests.sha1) {
    check(EntriesWith(catalog.by_sha1, *digests.sha1,
                      [](const DatCatalog::Sha1Entry& entry) { return entry.sha1; }));
  }
  if (strict && digests.md5) {
    check(EntriesWith(catalog.by_md5, *digests.md5,
                      [](const DatCatalog::Md5Entry& entry) { return entry.md5; }));
  }
  std::sort(matches.begin(), matches.end());
}

}  // namespace vorn

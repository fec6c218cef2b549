// What every examination of a run reads and none changes: the switches that
// decide what is computed and printed, the database, and which of the run's
// files an entry is rendered for. Set while the options are read, then shared
// read-only by the worker threads.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/owned_file.h"
#include "refdata/dat_index.h"
#include "refdata/file_digests.h"

namespace vorn {

struct ScanSettings {
  bool two_line = false;       // -l, or implied by -compfile=
  bool want_checksum = false;  // -f, -db=, -compfile=
  // The digests that DAT files list, taken in the same pass as the checksum
  // into each entry's `digests`: the CRC-32 for any DAT, SHA-1 and MD5 as the
  // loaded DATs' roms need them (DigestsForCatalog).
  DigestsWanted digests;

  // -dat=: the DATs, loaded before the walk, in which every worker looks
  // each file up (lookups change nothing); -strict.
  DatCatalog dat_catalog;
  bool strict = false;
  // Set while the DATs are read beside the walk (scan/dat_loading.h): true
  // once dat_catalog is made. Before, a worker takes a file's digests and
  // leaves its look-up for later. Null when the catalog is made before the
  // walk.
  const std::atomic<bool>* dat_catalog_ready = nullptr;

  // -db=: read only by position (LookupChecksum), so that every worker can
  // share it.
  OwnedFile database_file;
  int64_t database_size = 0;

  // The run writes a listing file (its entries carry their lines with
  // "\r\n") and a comparison file (its entries carry their records).
  bool listing_file = false;
  bool comparison_file = false;
  // The run writes JSON Lines (-json=): every entry carries its file's object.
  bool json = false;
};

}  // namespace vorn

// The DAT files a user names, read whole before a scan: each file is a
// Logiqx XML DAT, a clrmamepro text DAT, or a ZIP archive (the way DAT packs
// are handed around) whose DAT members are each read as if given one by one.
// Which of them a file is shows in its first bytes, whatever it is named.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "refdata/dat_builder.h"
#include "refdata/dat_file.h"

namespace vorn {

// A member of a ZIP archive larger than this is refused rather than read
// into memory (the largest DATs that exist are a few hundred MiB).
inline constexpr uint64_t kDatMemberLimit = uint64_t{1} << 30;

// The DATs that the file at `path` holds: one, or one per DAT member of a
// ZIP archive (a member whose name ends in ".dat" or ".xml", case ignored),
// in the archive's order. A file that cannot be opened fails with "Could not
// open DAT file PATH\n"; one that is no DAT (or an archive that holds none)
// with "Could not read DAT file PATH: WHAT IS WRONG\n", the line named where
// there is one. Nothing is printed.
Result<std::vector<DatFile>> LoadDatFile(const std::string& path);

// The DATs of every file of `paths`, in the order given; the first failure.
Result<std::vector<DatFile>> LoadDatFiles(const std::vector<std::string>& paths);

// The DAT whose bytes are `bytes`, XML or text as they show.
Result<DatFile> ReadDat(std::string_view bytes, const DatOrigin& origin);

}  // namespace vorn

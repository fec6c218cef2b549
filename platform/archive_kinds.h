// The archive kinds that the scanner expands, in the order it expands them in
// each folder, and how this host reads each: in process through libarchive, or
// through an external program.
#pragma once

namespace vorn {

enum ArchiveKind : int {
  kZip = 0,
  kLha = 1,
  kLzh = 2,
  kArj = 3,
  kRar = 4,
  kSevenZip = 5,
  kArchiveKindCount = 6
};

enum class ArchiveReader {
  kInProcess,  // libarchive, in this process
  kExternal,   // `lister` names the members, `extractor` unpacks them one by one
};

struct ArchiveKindInfo {
  const char* extension;  // the archive file's extension, lower case, without the dot
  ArchiveReader reader;
  const char* lister;     // external only: lists the members (as JSON)
  const char* extractor;  // external only: extracts members chosen by index
};

// libarchive reads ZIP, LHA/LZH, RAR (versions 1.5 to 5) and 7z. It has no ARJ
// reader; ARJ archives go through the Debian package `unar` (its lsar lists,
// unar extracts by index, so no member name is ever read as a pattern or an
// option).
inline constexpr ArchiveKindInfo kArchiveKinds[kArchiveKindCount] = {
    {"zip", ArchiveReader::kInProcess, nullptr, nullptr},
    {"lha", ArchiveReader::kInProcess, nullptr, nullptr},
    {"lzh", ArchiveReader::kInProcess, nullptr, nullptr},
    {"arj", ArchiveReader::kExternal, "lsar", "unar"},
    {"rar", ArchiveReader::kInProcess, nullptr, nullptr},
    {"7z", ArchiveReader::kInProcess, nullptr, nullptr},
};

}  // namespace vorn

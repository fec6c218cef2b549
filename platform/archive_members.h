// The pieces that the two archive readers share (platform use only): where a
// member is written while it is extracted and how it lands under its name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/extractor.h"
#include "platform/owned_file.h"

namespace vorn {

// The two folders of one archive's extraction, what is left of its space
// budget, and where the caller takes the members (none: they only land). The
// staging folder is made, afresh, only when a member is to land.
struct MemberFolders {
  std::string staging_path;
  OwnedDescriptor staging;  // open once made
  OwnedDescriptor destination;
  uint64_t budget = 0;
  const MemberSink* sink = nullptr;

  // Makes the staging folder afresh and opens it, unless that is done. False
  // when it cannot be made.
  bool OpenStaging();
};

// The member's name after its last "/"; empty when that is no usable name
// ("", "." or "..", or one that holds a NUL byte).
std::string MemberBaseName(std::string_view path);

// Moves the completed file `staged_name` of the staging folder into the
// destination under `name`, readable and writable by its owner. False when
// that failed (the staged file is then removed).
bool LandMember(const MemberFolders& folders, const char* staged_name, const std::string& name);

// Hands the member landed under `name` (of `size` bytes) to the sink, when
// there is one, open for reading.
void HandOverLanded(const MemberFolders& folders, const std::string& name, uint64_t size);

ArchiveOutcome ReadArchiveInProcess(ArchiveKind kind, const std::string& archive_path,
                                    MemberFolders& folders,
                                    const std::function<bool(const std::string&)>& wanted);

ArchiveOutcome ReadArchiveExternally(ArchiveKind kind, const std::string& archive_path,
                                     const std::string& staging_directory, MemberFolders& folders,
                                     const std::function<bool(const std::string&)>& wanted);

}  // namespace vorn

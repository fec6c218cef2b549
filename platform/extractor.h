// The host programs that unpack archives for the scanner, and the safe way of
// running them: everything is unpacked into a private staging folder, and only
// regular files that the caller wants are moved, flat, into the destination.
#pragma once

#include <functional>
#include <string>

namespace vorn {

// One archive kind's host extractor: the program, found through the search
// path, and the arguments that come before the staging folder's name. The
// archive's name follows "--", so no name can be read as an option.
struct Extractor {
  const char* extension;        // the archive file's extension, lower case
  const char* program;
  const char* arguments[12];     // ends at the first null
};

// Indexed by archive kind, in the order ZIP, LHA, LZH, ARJ, RAR.
inline constexpr int kExtractorCount = 5;
extern const Extractor kExtractors[kExtractorCount];

enum class ExtractStatus {
  kDone,        // the program ran and reported success
  kNotStarted,  // the program could not be started (missing, not executable)
  kFailed,      // it ran but failed, or ended by a signal
};

// Runs the extractor of `kind` on `archive_path` into `staging_directory`
// (made afresh, private, and removed again afterwards), then moves every
// regular file found anywhere below it whose name `wanted` accepts directly
// into `destination_directory`, replacing a file of the same name. Links,
// devices and folders from the archive are never followed or kept, so nothing
// of the archive can end up outside `destination_directory`. The files moved
// are made readable and writable by their owner. What could be moved is moved
// whatever the status.
ExtractStatus ExtractMembers(int kind, const std::string& archive_path,
                             const std::string& staging_directory,
                             const std::string& destination_directory,
                             const std::function<bool(const std::string&)>& wanted);

}  // namespace vorn

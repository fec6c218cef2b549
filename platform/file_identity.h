// Which named files are the same file. An output that is the same file as an
// input (or as another output) would destroy it, whatever name or link leads
// there, so the programs check every output before they create any.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

// A file by device and inode (links followed). A name that does not exist yet
// is known by its folder's device and inode and its base name, so that two
// outputs "a.txt" and "./a.txt" are still found to be one.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  std::string new_name;  // empty when the file exists

  bool operator==(const FileIdentity&) const = default;
};

// The identity of `path`. Nothing when neither it nor its folder exists.
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// True when the file `path` lies, or would be created, in the folder `folder`
// or below it, links followed (the file itself need not exist). False when
// either folder cannot be found.
bool LiesInFolder(const std::string& path, const std::string& folder);

enum class OutputClash {
  kNone,
  kInput,        // the output is one of the inputs
  kOtherOutput,  // two outputs are one file
};

struct OutputCheck {
  OutputClash clash = OutputClash::kNone;
  std::string output;  // the output named as the caller gave it
  std::string other;   // the input or the other output it meets
};

// Checks each of `outputs` against every one of `inputs` and against every
// other output, in the order given. Empty names are skipped; names that cannot
// be identified, and inputs that do not exist, never clash.
OutputCheck CheckOutputs(const std::vector<std::string>& inputs,
                         const std::vector<std::string>& outputs);

}  // namespace vorn

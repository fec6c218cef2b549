#include "platform/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/long_path_posix.h"
#include "platform/owned_file.h"

namespace vorn {

namespace {

#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY;  // the right to search is enough
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY;
#endif

// The name that `path` leads to through symbolic links (itself when it is no
// link). A chain of more links than the system follows is left where it
// stops.
std::string FinalLinkTarget(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return path;
    target.resize(static_cast<size_t>(length));
    if (target[0] != '/') {
      const size_t slash = path.find_last_of('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  return path;
}

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  struct stat status {};
  if (StatPath(path, status)) {
    return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                        ""};
  }
  // Not there. A dangling link is followed to the name it leads to, as
  // creating the file through it would.
  const std::string target = FinalLinkTarget(path);
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty() || !StatPath(folder, status)) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                      base};
}

bool LiesInFolder(const std::string& path, const std::string& folder) {
  struct stat wanted {};
  if (path.empty() || !StatPath(folder, wanted)) return false;
  const std::string target = FinalLinkTarget(path);
  const size_t slash = target.find_last_of('/');
  const std::string parent = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  // Up from the file's folder to the root, by "..", which the system
  // resolves whatever links led down.
  OwnedDescriptor at(OpenPath(parent, kFolderFlags));
  for (int depth = 0; at && depth < 4096; ++depth) {
    struct stat here {};
    if (::fstat(at.get(), &here) != 0) return false;
    if (here.st_dev == wanted.st_dev && here.st_ino == wanted.st_ino) return true;
    OwnedDescriptor up(::openat(at.get(), "..", kFolderFlags | O_CLOEXEC));
    struct stat above {};
    if (!up || ::fstat(up.get(), &above) != 0) return false;
    if (above.st_dev == here.st_dev && above.st_ino == here.st_ino) return false;  // the root
    at = std::move(up);
  }
  return false;
}

OutputCheck CheckOutputs(const std::vector<std::string>& inputs,
                         const std::vector<std::string>& outputs) {
  std::vector<std::optional<FileIdentity>> input_ids;
  for (const std::string& input : inputs) {
    // An input that does not exist cannot be destroyed.
    std::optional<FileIdentity> id = IdentifyFile(input);
    if (id && !id->new_name.empty()) id.reset();
    input_ids.push_back(id);
  }
  std::vector<std::optional<FileIdentity>> output_ids;
  for (const std::string& output : outputs) {
    output_ids.push_back(output.empty() ? std::nullopt : IdentifyFile(output));
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (!output_ids[i]) continue;
    for (size_t k = 0; k < inputs.size(); ++k) {
      if (input_ids[k] && *input_ids[k] == *output_ids[i]) {
        return {OutputClash::kInput, outputs[i], inputs[k]};
      }
    }
    for (size_t k = 0; k < i; ++k) {
      if (output_ids[k] && *output_ids[k] == *output_ids[i]) {
        return {OutputClash::kOtherOutput, outputs[i], outputs[k]};
      }
    }
  }
  return {};
}

}  // namespace vorn

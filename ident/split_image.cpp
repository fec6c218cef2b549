/*
 * Finds the further files of a split image by name. SeriesPosition locates the character that
 * counts the parts; FurtherParts raises it with StepToNextPart and opens each name in turn, until
 * one is absent, one fails to open or the character can go no higher.
 */
#include "ident/split_image.h"

#include "listing/listing_text.h"
#include "platform/owned_file.h"
#include "platform/platform.h"

namespace vorn {

std::optional<size_t> NumberedSeriesPosition(const std::string& path) {
  if (path.size() >= 2 && path.compare(path.size() - 2, 2, ".1") == 0) return path.size() - 1;
  return std::nullopt;
}

std::optional<size_t> LetteredSeriesPosition(const std::string& path) {
  const size_t dot = path.rfind('.');
  // With the dot at index 0 there is no character before it, and dot - 1 would wrap round.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && dot < slash) return std::nullopt;
  if (path[dot - 1] != 'A' && path[dot - 1] != 'a') return std::nullopt;
  return dot - 1;
}

std::optional<size_t> SeriesPosition(const std::string& path) {
  if (std::optional<size_t> numbered = NumberedSeriesPosition(path)) return numbered;
  return LetteredSeriesPosition(path);
}

bool StepToNextPart(std::string& name, size_t position) {
  // Plain char may be signed; 0xFF would then compare as -1 and never match.
  const auto character = static_cast<unsigned char>(name[position]);
  if (character == 0xFF) return false;
  name[position] = static_cast<char>(character + 1);
  return true;
}

Result<std::vector<SplitPart>> FurtherParts(const std::string& path, size_t position) {
  std::vector<SplitPart> parts;
  std::string name = path;
  // The name is changed in place, so GAME.1 leads to GAME.2, then GAME.3.
  while (StepToNextPart(name, position)) {
    bool absent = false;
    OwnedFile part(OpenRegularFile(name, absent));
    if (!part) {
      if (absent) break;
      return Status::Failure(CouldNotOpenFileLine(name));
    }
    parts.push_back(SplitPart{name, StreamLength(part.get())});
  }
  return parts;
}

}  // namespace vorn

// Split images: an image stored as several part files, found by name. The
// series character is the final "1" of a name ending in ".1" (numbered
// series), or the "A" or "a" just before the last dot of the file name
// (lettered series; the dot must come after the last "/"). The further parts
// carry that character raised by one, two, ... ("GAME.2", "GAMEB.BIN",
// "gameb.bin": the letter keeps its case), up to the byte value 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"

namespace vorn {

std::optional<size_t> NumberedSeriesPosition(const std::string& path);
std::optional<size_t> LetteredSeriesPosition(const std::string& path);

// The series character of `path`: numbered if it ends in ".1", else lettered;
// none when the image is a single part.
std::optional<size_t> SeriesPosition(const std::string& path);

// Turns `name` into the name of the next part, raising its series character
// at `position` by one. False (and `name` unchanged) when the character is
// 0xFF already: a series never wraps round to a zero byte.
bool StepToNextPart(std::string& name, size_t position);

// A further part of a split image, as found: its name and its length.
struct SplitPart {
  std::string name;
  uint64_t length = 0;
};

// The further parts of the series whose character lies at `position` in
// `path`, in order, each measured, as far as names of regular files go: the
// first name with no regular file behind it is the normal end of a series,
// not reported. A part that is there but cannot be opened (no descriptor
// left, no permission) fails the whole series with "Could not open file
// %s\n" for that part: the image's size and ROM are then not known.
Result<std::vector<SplitPart>> FurtherParts(const std::string& path, size_t position);

// The copier header of a part file: 512 bytes when its length is no whole
// number of KiB.
constexpr uint64_t PartHeaderSize(uint64_t length) { return length % 1024 != 0 ? 512 : 0; }

}  // namespace vorn

#include "ident/rom_reader.h"

#include <algorithm>
#include <utility>

#include "ident/decoder_frame.h"

namespace vorn {
namespace {

// Offsets closer than this are read in one stretch, the bytes between them
// included.
constexpr uint64_t kJoinGap = 64;

}  // namespace

RomBytes ReadRomBytes(std::FILE* image, uint64_t first_address, size_t count,
                      const RomToFile& file_offset) {
  RomBytes rom;
  rom.first_address = first_address;
  rom.bytes.assign(count, 0);
  // Each ROM byte's file offset, in the order of the file.
  std::vector<std::pair<uint64_t, size_t>> wanted(count);
  for (size_t i = 0; i < count; ++i) wanted[i] = {file_offset(first_address + i), i};
  std::sort(wanted.begin(), wanted.end());
  for (size_t run = 0; run < count;) {
    size_t end = run + 1;
    while (end < count && wanted[end].first - wanted[end - 1].first <= kJoinGap) ++end;
    const uint64_t start = wanted[run].first;
    const std::vector<unsigned char> stretch =
        ReadImageBytes(image, start, static_cast<size_t>(wanted[end - 1].first - start + 1));
    for (size_t k = run; k < end; ++k)
      rom.bytes[wanted[k].second] = stretch[wanted[k].first - start];
    run = end;
  }
  return rom;
}

}  // namespace vorn

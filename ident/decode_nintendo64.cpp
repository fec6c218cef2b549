// Nintendo 64 images stored byte-swapped: every 16-bit word of the ROM has
// its two bytes exchanged (the file begins 37 80 40 12). All header offsets
// count from the start of the file, not from the 1536 bytes of boot code
// that the checksum skips.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ident/decoder_frame.h"
#include "ident/decoders.h"
#include "ident/nintendo64_tables.h"
#include "refdata/rom_checksum.h"
#include "listing/listing_text.h"

namespace vorn {
namespace {

constexpr uint64_t kMegabit = 131072;

// The first 64 bytes of the file, as stored (byte-swapped).
struct Nintendo64Header {
  static constexpr size_t kGameType = 0x0E;     // ROM 0x0F: ident character 5
  static constexpr size_t kTitle = 0x20;        // ROM 0x20-0x33, 20 bytes
  static constexpr size_t kMediaFormat = 0x3A;  // ROM 0x3B: ident character 1
  static constexpr size_t kGameCode1 = 0x3D;    // ROM 0x3C: ident character 2
  static constexpr size_t kGameCode2 = 0x3C;    // ROM 0x3D: ident character 3
  static constexpr size_t kCountry = 0x3F;      // ROM 0x3E: ident character 4

  std::vector<unsigned char> bytes;

  char At(size_t offset) const { return static_cast<char>(bytes[offset]); }

  // The title with each byte pair put back in ROM order; a zero byte ends it.
  std::string Title() const {
    std::string title(20, '\0');
    for (size_t k = 0; k < 10; ++k) {
      title[2 * k] = At(kTitle + 2 * k + 1);
      title[2 * k + 1] = At(kTitle + 2 * k);
    }
    return std::string(UpToNul(title));
  }

  // Media format, two-character game code, country letter, game type; a zero
  // byte ends it.
  std::string Ident() const {
    const char ident[5] = {At(kMediaFormat), At(kGameCode1), At(kGameCode2), At(kCountry),
                           At(kGameType)};
    return std::string(UpToNul(std::string_view(ident, 5)));
  }
};

std::string CountryText(char letter) {
  switch (letter) {
    case 'P': return "EUR";
    case 'D': return "GER";
    case 'E': return "USA";
    case 'J': return "JAP";
    case '\0': return "";
    default: return std::string(1, letter) + "NK";
  }
}

}  // namespace

void DecodeNintendo64(ScanContext& context, uint64_t file_size) {
  std::optional<ImageEntry> entry = BeginImageEntry(context, kNintendo64);
  if (!entry) return;

  Nintendo64Header header{ReadImageBytes(entry->image, 0, 0x40)};
  const std::string title = header.Title();
  const std::string ident = header.Ident();
  const std::string prefix = ident.substr(0, 3);
  const std::string country = CountryText(header.At(Nintendo64Header::kCountry));
  const std::string memory = prefix == kNintendo64SaveRamPrefix
                                 ? std::string(kNintendo64SaveRamText)
                                 : Nintendo64MemoryText(header.At(Nintendo64Header::kGameType));
  const std::string maker = std::string(Nintendo64MakerName(prefix)) + prefix;

  StartImageChecksum(context, ChecksumLayout::kNintendo64, file_size);

  char size_field[24];
  std::snprintf(size_field, sizeof size_field, "%3.3llu",
                static_cast<unsigned long long>(file_size / kMegabit));
  // The size has three digits, so the title's bracket follows the group
  // directly and the title keeps its column.
  PrintFirstLine(context, "[N64 /" + std::string(size_field) + "/" + country + "][" +
                              PadField(title, 30) + "]");

  if (context.two_line) {
    // The memory text and the ident together are two characters wider than
    // the other families' flag groups, so one space (not three) keeps the
    // third field in its column.
    std::string third_field = ChecksumField(context, "");
    PrintSecondLine(context, std::string("[") + PadField(maker, 20) + "] [" + memory +
                                 PadField(ident, 5) + "] [" +
                                 PadField(third_field, 30) + "]");
  }

  FinishImageEntry(context, *entry);
}

}  // namespace vorn

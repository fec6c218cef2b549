// Nintendo 64 images in any of their three byte orders (see
// Nintendo64ByteOrder). Every header field is read by its ROM address through
// the order the detector found; the 1536 bytes of boot code that the checksum
// skips play no part here.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "ident/decoder_frame.h"
#include "ident/decoders.h"
#include "ident/nintendo64_rom.h"
#include "ident/nintendo64_tables.h"
#include "ident/rom_reader.h"
#include "listing/listing_text.h"

namespace vorn {
namespace {

constexpr uint64_t kMegabit = 131072;

// The cartridge header fields, by ROM address.
constexpr uint64_t kHeaderSize = 0x40;
constexpr uint64_t kGameType = 0x0F;     // ident character 5
constexpr uint64_t kTitle = 0x20;        // 20 bytes, to 0x33
constexpr uint64_t kMediaFormat = 0x3B;  // ident character 1
constexpr uint64_t kGameCode = 0x3C;     // ident characters 2 and 3
constexpr uint64_t kCountry = 0x3E;      // ident character 4

// The ROM header of an image stored in `order`.
RomBytes ReadNintendo64Header(std::FILE* image, Nintendo64ByteOrder order) {
  return ReadRomBytes(image, 0, kHeaderSize,
                      [order](uint64_t address) { return Nintendo64FileOffset(order, address); });
}

// Media format, two-character game code, country letter, game type; a zero
// byte ends it.
std::string Ident(const RomBytes& header) {
  const char ident[5] = {header.CharAt(kMediaFormat), header.CharAt(kGameCode),
                         header.CharAt(kGameCode + 1), header.CharAt(kCountry),
                         header.CharAt(kGameType)};
  return std::string(UpToNul(std::string_view(ident, 5)));
}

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

void DecodeNintendo64(FileExamination& context, uint64_t file_size) {
  std::optional<ImageEntry> entry = BeginImageEntry(context, kNintendo64);
  if (!entry) return;

  const RomBytes header = ReadNintendo64Header(entry->image, context.detected.nintendo64_order);
  const std::string title(UpToNul(header.Text(kTitle, 20)));
  const std::string ident = Ident(header);
  const std::string prefix = ident.substr(0, 3);
  const std::string country = CountryText(header.CharAt(kCountry));
  const std::string memory = prefix == kNintendo64SaveRamPrefix
                                 ? std::string(kNintendo64SaveRamText)
                                 : Nintendo64MemoryText(header.CharAt(kGameType));
  const std::string maker = std::string(Nintendo64MakerName(prefix)) + prefix;

  StartImageChecksum(context, ChecksumImage{ChecksumLayout::kNintendo64, file_size, 0, 0},
                     [&](const RomFile& file, RomDigests& digests) {
                       return ReadNintendo64Rom(file, file_size, context.detected.nintendo64_order,
                                                digests);
                     });

  char size_field[24];
  std::snprintf(size_field, sizeof size_field, "%3.3llu",
                static_cast<unsigned long long>(file_size / kMegabit));
  // The size has three digits, so the title's bracket follows the group
  // directly and the title keeps its column.
  EntryFields& fields = context.fields;
  fields.title = title;
  fields.country = country;
  fields.megabits = static_cast<int64_t>(file_size / kMegabit);
  PrintFirstLine(context, "[N64 /" + std::string(size_field) + "/" + country + "][" +
                              PadField(title, 30) + "]");

  if (WantsSecondLine(context)) {
    fields.maker = maker;
    fields.memory = memory;
    fields.ident = ident;
    // The memory text and the ident together are two characters wider than
    // the other families' flag groups, so one space (not three) keeps the
    // third field in its column.
    std::string third_field = ChecksumField(context, "");
    PrintSecondLine(context, std::string("[") + PadField(maker, 20) + "] [" + memory +
                                 PadField(ident, 5) + "] [" + PadField(third_field, 30) + "]");
  }

  FinishImageEntry(context, *entry);
}

}  // namespace vorn

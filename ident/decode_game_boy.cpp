// The Game Boy decoder: bank count, country and title on the first line;
// licensee, memory text and copier header mark, and checksum (or database
// title) on the second.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "ident/decoder_frame.h"
#include "ident/decoders.h"
#include "ident/game_boy_rom.h"
#include "ident/game_boy_tables.h"
#include "ident/maker_code.h"
#include "ident/rom_reader.h"
#include "listing/listing_text.h"

namespace vorn {
namespace {

// The cartridge header fields the listing shows, by ROM address (the file
// offset behind the copier header, if any). Fields beyond the end of a
// truncated image read as 0.
constexpr uint64_t kHeaderStart = 0x134;
constexpr uint64_t kHeaderSize = 0x18;      // to 0x14B
constexpr uint64_t kTitle = 0x134;          // 16 bytes, up to the first zero byte
constexpr uint64_t kNewLicensee = 0x144;    // 2 characters, when the licensee is 0x33
constexpr uint64_t kCartridgeType = 0x147;  // memory bank controller, RAM, battery
constexpr uint64_t kRomSize = 0x148;
constexpr uint64_t kDestination = 0x14A;  // 0 Japan, 1 elsewhere
constexpr uint64_t kLicensee = 0x14B;

// This licensee code says: see the two characters of the new licensee code.
constexpr uint8_t kSeeNewLicensee = 0x33;

// "JAP", "USA", or the destination code turned into a digit-like character
// and two spaces. The character computed for 0xD0 is a zero byte and shows as
// nothing, so that country is the two spaces alone.
std::string CountryText(uint8_t destination) {
  if (destination == 0) return "JAP";
  if (destination == 1) return "USA";
  char shown = static_cast<char>((destination + 0x30) & 0xFF);
  return (shown == '\0' ? std::string() : std::string(1, shown)) + "  ";
}

// A name from the licensee table, else "Code=" with the destination and the
// licensee code in hexadecimal.
std::string LicenseeText(const RomBytes& header) {
  int code = header.At(kLicensee);
  if (code == kSeeNewLicensee) {
    code = TwoCharacterCode(header.At(kNewLicensee), header.At(kNewLicensee + 1));
  }
  if (code >= 0 && code <= 0xFF) {
    if (std::optional<std::string_view> name = GameBoyLicenseeName(static_cast<uint8_t>(code))) {
      return std::string(*name);
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "Code=%-2.2X %-2.2X",
                static_cast<unsigned>(header.At(kDestination)), static_cast<unsigned>(code));
  return text;
}

}  // namespace

void DecodeGameBoy(FileExamination& context, uint64_t file_size) {
  std::optional<ImageEntry> entry = BeginImageEntry(context, kGameBoy);
  if (!entry) return;

  // A whole number of 32 KiB banks means no copier header, whatever the
  // detector found.
  std::string_view header_mark = file_size % 32768 != 0 ? "HDR" : "   ";
  const uint64_t copier_header_size = static_cast<uint64_t>(context.detected.copier_header_size);
  const RomBytes header =
      ReadRomBytes(entry->image, kHeaderStart, kHeaderSize,
                   [&](uint64_t address) { return copier_header_size + address; });
  StartImageChecksum(context,
                     ChecksumImage{ChecksumLayout::kGameBoy, file_size, copier_header_size, 0},
                     [&](const RomFile& file, RomDigests& digests) {
                       return ReadGameBoyRom(file, file_size, copier_header_size, digests);
                     });

  char banks[16];
  std::snprintf(banks, sizeof banks, "%2.2d", GameBoyBankCount(header.At(kRomSize)));
  EntryFields& fields = context.fields;
  fields.title = UpToNul(header.Text(kTitle, 16));
  fields.country = CountryText(header.At(kDestination));
  fields.banks = GameBoyBankCount(header.At(kRomSize));
  PrintFirstLine(context, "[GB  /" + std::string(banks) + "/" + fields.country + "] [" +
                              PadField(fields.title, 30) + "]");

  if (WantsSecondLine(context)) {
    fields.maker = LicenseeText(header);
    fields.memory = GameBoyMemoryText(header.At(kCartridgeType));
    fields.copier_header = file_size % 32768 != 0;
    std::string line = std::string("[") + PadField(fields.maker, 20) + "] [" + fields.memory +
                       std::string(header_mark) + "]   [" +
                       PadField(ChecksumField(context, ""), 30) + "]";
    PrintSecondLine(context, line);
  }
  FinishImageEntry(context, *entry);
}

}  // namespace vorn

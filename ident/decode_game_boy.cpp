// The Game Boy decoder: bank count, country and title on the first line;
// licensee, memory text and copier header mark, and checksum (or database
// title) on the second.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ident/decoder_frame.h"
#include "ident/decoders.h"
#include "ident/game_boy_tables.h"
#include "refdata/rom_checksum.h"
#include "listing/listing_text.h"

namespace vorn {
namespace {

// The cartridge header fields the listing shows, read in one go from 0x134 to
// 0x14B (behind the copier header, if any). Fields beyond the end of a
// truncated image read as 0.
struct GameBoyHeader {
  std::string title;           // 0x134, 16 bytes, up to the first zero byte
  int8_t cartridge_type = 0;   // 0x147: memory bank controller, RAM, battery
  int8_t rom_size = 0;         // 0x148
  uint8_t destination = 0;     // 0x14A: 0 Japan, 1 elsewhere
  uint8_t licensee = 0;        // 0x14B
};

GameBoyHeader ReadGameBoyHeader(std::FILE* image, uint64_t copier_header_size) {
  constexpr uint64_t kFirst = 0x134;
  std::vector<unsigned char> bytes = ReadImageBytes(image, copier_header_size + kFirst, 0x18);
  auto at = [&](uint64_t offset) { return bytes[offset - kFirst]; };
  GameBoyHeader header;
  header.title.assign(UpToNul(std::string_view(reinterpret_cast<const char*>(bytes.data()), 16)));
  header.cartridge_type = static_cast<int8_t>(at(0x147));
  header.rom_size = static_cast<int8_t>(at(0x148));
  header.destination = at(0x14A);
  header.licensee = at(0x14B);
  return header;
}

// ROM size codes 0 to 4 stand for 2 to 32 banks of 16 KiB.
int BankCount(int rom_size) { return rom_size >= 0 && rom_size <= 4 ? 2 << rom_size : 0; }

// "JAP", "USA", or the destination code turned into a digit-like character
// and two spaces. The character computed for 0xD0 is a zero byte and shows as
// nothing, so that country is the two spaces alone.
std::string CountryText(uint8_t destination) {
  if (destination == 0) return "JAP";
  if (destination == 1) return "USA";
  char shown = static_cast<char>((destination + 0x30) & 0xFF);
  return (shown == '\0' ? std::string() : std::string(1, shown)) + "  ";
}

std::string LicenseeText(const GameBoyHeader& header) {
  if (std::optional<std::string_view> name = GameBoyLicenseeName(header.licensee)) {
    return std::string(*name);
  }
  char code[16];
  std::snprintf(code, sizeof code, "Code=%-2.2X %-2.2X", static_cast<unsigned>(header.destination),
                static_cast<unsigned>(header.licensee));
  return code;
}

}  // namespace

void DecodeGameBoy(ScanContext& context, uint64_t file_size) {
  std::optional<ImageEntry> entry = BeginImageEntry(context, kGameBoy);
  if (!entry) return;

  // A whole number of 32 KiB banks means no copier header, whatever the
  // detector found.
  std::string_view header_mark = file_size % 32768 != 0 ? "HDR" : "   ";
  const GameBoyHeader header =
      ReadGameBoyHeader(entry->image, static_cast<uint64_t>(context.detected.copier_header_size));
  StartImageChecksum(context, ChecksumLayout::kGameBoy, file_size);

  char banks[16];
  std::snprintf(banks, sizeof banks, "%2.2d", BankCount(header.rom_size));
  PrintFirstLine(context, "[GB  /" + std::string(banks) + "/" + CountryText(header.destination) +
                              "] [" + PadField(header.title, 30) + "]");

  if (context.two_line) {
    std::string line = "[" + PadField(LicenseeText(header), 20) + "] [" +
                       std::string(GameBoyMemoryText(header.cartridge_type)) +
                       std::string(header_mark) + "]   [" +
                       PadField(ChecksumField(context, ""), 30) + "]";
    PrintSecondLine(context, line);
  }
  FinishImageEntry(context, *entry);
}

}  // namespace vorn

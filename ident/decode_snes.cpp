// The Super Nintendo decoder: size in megabits, country and title on the first
// line; licensee, memory and chip flags, copier header mark, copier format and
// checksum (or database title) on the second. Gathers the part files of a
// split image for the size and the checksum.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ident/decoder_frame.h"
#include "ident/decoders.h"
#include "ident/maker_code.h"
#include "ident/snes_rom.h"
#include "ident/snes_tables.h"
#include "listing/listing_text.h"

namespace vorn {
namespace {

// The fields of the 32-byte header block that the listing shows, read at the
// block's position in the file.
struct SnesHeader {
  std::string title;     // 0x00, 21 bytes, up to the first zero byte
  uint8_t rom_type = 0;  // 0x16: RAM and special chip
  uint8_t country = 0;   // 0x19
  uint8_t licensee = 0;  // 0x1A; 0x33 means: see the maker code
};

SnesHeader ReadSnesHeader(std::FILE* image, uint64_t block) {
  std::vector<unsigned char> bytes = ReadImageBytes(image, block, 0x20);
  SnesHeader header;
  header.title.assign(UpToNul(std::string_view(reinterpret_cast<const char*>(bytes.data()), 21)));
  header.rom_type = bytes[0x16];
  header.country = bytes[0x19];
  header.licensee = bytes[0x1A];
  return header;
}

// The licensee code of the extended header: its two-character maker code,
// 16 bytes before the header block.
int MakerCode(std::FILE* image, uint64_t block) {
  if (block < 0x10) return 0;
  std::vector<unsigned char> maker = ReadImageBytes(image, block - 0x10, 2);
  return TwoCharacterCode(maker[0], maker[1]);
}

std::string LicenseeName(int code) {
  if (code < 0 || code >= static_cast<int>(kSnesLicensees.size())) {
    return "ID # " + std::to_string(code);
  }
  return std::string(kSnesLicensees[static_cast<size_t>(code)]);
}

std::string ChipText(int rom_type) {
  if (std::optional<std::string_view> text = SnesChipText(rom_type)) return std::string(*text);
  return "UNK/" + std::to_string(rom_type) + "/   /";
}

// Which copier wrote the image, judged from the first file: images without a
// copier header (a whole number of KiB) are taken as MGD; the others carry
// their copier's marks in the first 16 bytes of the 512-byte header.
std::string_view CopierFormat(std::FILE* image, uint64_t file_size) {
  if (file_size % 1024 == 0) return "MGD";
  std::vector<unsigned char> head = ReadImageBytes(image, 0, 16);
  size_t at = 8;
  if (head[at] == 0xAA) ++at;
  if (head[at] == 0xBB) ++at;
  if (head[at] == 0x04) return "SWC";
  if (head[4] != 0) return "FIG";
  if (head[15] == '3') return "GD3";
  return "SMC";
}

// The further part files of a split image (NAME.2, NAME.3, ... or NAMEB.EXT,
// NAMEC.EXT, ...), for the size and the checksum.
Result<std::vector<SplitPart>> GatherSplitParts(const std::string& path) {
  std::optional<size_t> position = SeriesPosition(path);
  if (!position) return std::vector<SplitPart>{};
  return FurtherParts(path, *position);
}

}  // namespace

void DecodeSnes(FileExamination& context, uint64_t file_size) {
  std::optional<ImageEntry> entry = BeginImageEntry(context, kSuperNintendo);
  if (!entry) return;

  const uint64_t block = context.detected.snes_header_offset;
  const SnesHeader header = ReadSnesHeader(entry->image, block);
  int licensee = header.licensee;
  if (licensee == 0x33) licensee = MakerCode(entry->image, block);

  // A part that could not be opened leaves the image's size and ROM unknown:
  // "??" and no checksum (last_checksum stays 0xFFFFFFFF).
  Result<std::vector<SplitPart>> further = GatherSplitParts(context.path);
  if (!further) context.entry.messages += further.status().message();
  const SnesImage image{file_size, static_cast<uint64_t>(context.detected.copier_header_size),
                        block, further ? *further : std::vector<SplitPart>{}};
  if (further) {
    StartImageChecksum(context, SnesChecksumImage(image), [&](const RomFile& file, RomDigests& d) {
      return ReadSnesRom(file, image, d);
    });
  }
  uint64_t total = file_size;
  for (const SplitPart& part : image.further_parts) total += part.length;

  // Whole megabits of ROM data; a file shorter than its copier header has none.
  int64_t rom_bytes = static_cast<int64_t>(total) - context.detected.copier_header_size;
  char megabits[24];
  std::snprintf(megabits, sizeof megabits, "%2.2lld",
                static_cast<long long>(rom_bytes > 0 ? rom_bytes / 131072 : 0));
  if (!further) std::snprintf(megabits, sizeof megabits, "??");

  EntryFields& fields = context.fields;
  fields.title = header.title;
  fields.country = SnesCountryText(header.country);
  if (further) fields.megabits = rom_bytes > 0 ? rom_bytes / 131072 : 0;
  for (const SplitPart& part : image.further_parts)
    fields.parts.push_back({part.name, part.length});
  PrintFirstLine(context, "[SNES/" + std::string(megabits) + "/" + fields.country + "] [" +
                              PadField(header.title, 30) + "]");

  if (WantsSecondLine(context)) {
    fields.copier_header = context.detected.copier_header_size != 0;
    fields.maker = LicenseeName(licensee);
    fields.memory = ChipText(header.rom_type);
    fields.format = CopierFormat(entry->image, file_size);
    std::string line = "[" + PadField(fields.maker, 20) + "] [" + fields.memory +
                       (*fields.copier_header ? "HDR" : "   ") + "/" + fields.format + "]   [" +
                       PadField(ChecksumField(context, " "), 30) + "]";
    PrintSecondLine(context, line);
  }
  FinishImageEntry(context, *entry);
}

}  // namespace vorn

// Sega Genesis images in their three file layouts:
//   SMD  blocks of 16 KiB after the copier header, each holding the odd ROM
//        bytes of its 16 KiB first and the even ones after them;
//   MGD  all odd ROM bytes in the first half of the file, the even ones in the
//        second half, no copier header;
//   BIN  the ROM bytes in order after the copier header.
// The cartridge header is the 256 ROM bytes at 0x100, rebuilt in ROM order
// from whichever layout the file has.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ident/decoder_frame.h"
#include "ident/decoders.h"
#include "ident/genesis_rom.h"
#include "ident/genesis_tables.h"
#include "ident/rom_reader.h"
#include "listing/listing_text.h"

namespace vorn {
namespace {

std::string_view FormatName(GenesisLayout layout) {
  switch (layout) {
    case GenesisLayout::kSmd: return "SMD";
    case GenesisLayout::kMgd: return "MGD";
    case GenesisLayout::kBin: return "BIN";
  }
  return "";
}

// An MGD file holds whole 128 KiB units of ROM.
constexpr uint64_t kMgdUnit = 131072;
constexpr uint64_t kMegabit = 131072;

// The cartridge header fields, by ROM address.
constexpr uint64_t kHeaderStart = 0x100;    // the 256-byte header block
constexpr uint64_t kCompanyCode = 0x113;    // 5 bytes: characters 3 to 7 of "(C)XXXXX"
constexpr uint64_t kDomesticTitle = 0x120;  // 48 bytes
constexpr uint64_t kOverseasTitle = 0x150;  // 48 bytes
constexpr uint64_t kControllers = 0x190;    // first 3 of the I/O field
constexpr uint64_t kBackupRam = 0x1B0;      // "R" when there is one
constexpr uint64_t kCountry = 0x1F0;        // 3 letters

bool BytesAre(std::FILE* image, uint64_t offset, std::string_view expected) {
  std::vector<unsigned char> bytes = ReadImageBytes(image, offset, expected.size());
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == expected;
}

// An interleaved image is MGD when its size is whole 128 KiB units (whatever
// it holds), or when its halves begin with the odd bytes "EA" and the even
// bytes "SG" of "SEGA"; otherwise it is SMD.
GenesisLayout SettleLayout(std::FILE* image, uint64_t file_size, GenesisLayout layout_hint) {
  if (layout_hint == GenesisLayout::kBin) return GenesisLayout::kBin;
  if (file_size % kMgdUnit == 0) return GenesisLayout::kMgd;
  if (BytesAre(image, 0x80, "EA") && BytesAre(image, file_size / 2 + 0x80, "SG")) {
    return GenesisLayout::kMgd;
  }
  return GenesisLayout::kSmd;
}

RomBytes ReadGenesisHeader(std::FILE* image, GenesisLayout layout, uint64_t file_size,
                           uint64_t copier_header_size) {
  return ReadRomBytes(image, kHeaderStart, 256, [&](uint64_t address) {
    return GenesisFileOffset(layout, copier_header_size, file_size, address);
  });
}

// A title as shown: runs of spaces become one space, at most 30 characters,
// and a zero byte ends it.
std::string ShortenedTitle(std::string_view field) {
  std::string title;
  bool last_was_space = false;
  for (char c : field) {
    if (title.size() == 30) break;
    if (c == ' ' && last_was_space) continue;
    title.push_back(c);
    last_was_space = c == ' ';
  }
  return std::string(UpToNul(title));
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string CompanyName(std::string_view code) {
  if (const GenesisCompany* company = FindGenesisCompany(code)) return std::string(company->name);
  return std::string(UpToNul(code));
}

}  // namespace

void DecodeGenesis(FileExamination& context, uint64_t file_size, GenesisLayout layout_hint) {
  std::optional<ImageEntry> entry = BeginImageEntry(context, kGenesis);
  if (!entry) return;
  const uint64_t copier_header_size = static_cast<uint64_t>(context.detected.copier_header_size);

  const GenesisLayout layout = SettleLayout(entry->image, file_size, layout_hint);
  const RomBytes header = ReadGenesisHeader(entry->image, layout, file_size, copier_header_size);

  std::string japanese_title = ShortenedTitle(header.Text(kDomesticTitle, 48));
  std::string us_title = ShortenedTitle(header.Text(kOverseasTitle, 48));
  std::string country(UpToNul(header.Text(kCountry, 3)));
  std::string company = CompanyName(header.Text(kCompanyCode, 5));

  // Further part files are only measured (and, for SMD, checksummed on). One
  // that could not be opened leaves the image's size and ROM unknown: "??"
  // and no checksum (last_checksum stays 0xFFFFFFFF).
  uint64_t total_size = file_size;
  GenesisImage image{layout, file_size, copier_header_size, {}};
  bool parts_known = true;
  bool split = false;
  for (std::optional<size_t> position :
       {NumberedSeriesPosition(context.path), LetteredSeriesPosition(context.path)}) {
    if (!position || !parts_known) continue;
    Result<std::vector<SplitPart>> further = FurtherParts(context.path, *position);
    if (!further) {
      context.entry.messages += further.status().message();
      parts_known = false;
      continue;
    }
    for (const SplitPart& part : *further) {
      split = true;
      total_size += part.length;
      if (layout == GenesisLayout::kSmd) image.further_parts.push_back(part);
    }
  }
  if (parts_known) {
    StartImageChecksum(context, GenesisChecksumImage(image),
                       [&](const RomFile& file, RomDigests& digests) {
                         return ReadGenesisRom(file, image, digests);
                       });
    // The further parts of an MGD or BIN image are not read: the first
    // file's DAT digests are not those of the image.
    if (split && layout != GenesisLayout::kSmd) DropDatDigests(context);
  }

  if (IsBlank(us_title)) us_title = japanese_title;
  const uint64_t megabits =
      total_size > copier_header_size ? (total_size - copier_header_size) / kMegabit : 0;

  char size_field[24];
  std::snprintf(size_field, sizeof size_field, "%2.2llu",
                static_cast<unsigned long long>(megabits));
  if (!parts_known) std::snprintf(size_field, sizeof size_field, "??");
  EntryFields& fields = context.fields;
  fields.title = us_title;
  fields.country = country;
  if (parts_known) fields.megabits = static_cast<int64_t>(megabits);
  PrintFirstLine(context, "[SGEN/" + std::string(size_field) + "/" + PadField(country, 3) + "] [" +
                              PadField(us_title, 30) + "]");

  std::string controllers(UpToNul(header.Text(kControllers, 3)));
  std::string ram = header.At(kBackupRam) == 'R' ? "RAM" : "   ";
  std::string header_mark = copier_header_size != 0 ? "HDR" : "   ";
  if (WantsSecondLine(context)) {
    fields.maker = company;
    fields.memory = "ROM/" + ram + "/" + PadField(controllers, 3) + "/";
    fields.copier_header = copier_header_size != 0;
    fields.format = FormatName(layout);
    fields.domestic_title = japanese_title;
    std::string third_field = ChecksumField(context, japanese_title);
    PrintSecondLine(context, std::string("[") + PadField(company, 20) + "] [" + fields.memory +
                                 header_mark + "/" + fields.format + "]   [" +
                                 PadField(third_field, 30) + "]");
  }

  FinishImageEntry(context, *entry);
}

}  // namespace vorn

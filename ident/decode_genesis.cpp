// Sega Genesis images in their three file layouts:
//   SMD  blocks of 16 KiB after the copier header, each holding the odd ROM
//        bytes of its 16 KiB first and the even ones after them;
//   MGD  all odd ROM bytes in the first half of the file, the even ones in the
//        second half, no copier header;
//   BIN  the ROM bytes in order after the copier header.
// The cartridge header is the 256 ROM bytes at 0x100, rebuilt in ROM order
// from whichever layout the file has.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ident/decoder_frame.h"
#include "ident/decoders.h"
#include "ident/genesis_tables.h"
#include "refdata/rom_checksum.h"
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

ChecksumLayout ChecksumLayoutOf(GenesisLayout layout) {
  switch (layout) {
    case GenesisLayout::kSmd: return ChecksumLayout::kGenesisSmd;
    case GenesisLayout::kMgd: return ChecksumLayout::kGenesisMgd;
    case GenesisLayout::kBin: return ChecksumLayout::kGenesisBin;
  }
  return ChecksumLayout::kUnknown;
}

// An MGD file holds whole 128 KiB units of ROM.
constexpr uint64_t kMgdUnit = 131072;
constexpr uint64_t kMegabit = 131072;

// The header block: ROM bytes 0x100 to 0x1FF, indexed from 0x100.
using HeaderBlock = std::array<unsigned char, 256>;

struct GenesisHeader {
  static constexpr size_t kCompanyCode = 0x13;    // ROM 0x113, 5 bytes: "(C)XXXXX"
  static constexpr size_t kDomesticTitle = 0x20;  // ROM 0x120, 48 bytes
  static constexpr size_t kOverseasTitle = 0x50;  // ROM 0x150, 48 bytes
  static constexpr size_t kControllers = 0x90;    // ROM 0x190, first 3 of the I/O field
  static constexpr size_t kBackupRam = 0xB0;      // ROM 0x1B0, "R" when there is one
  static constexpr size_t kCountry = 0xF0;        // ROM 0x1F0, 3 letters

  HeaderBlock block{};

  std::string_view Field(size_t index, size_t length) const {
    return std::string_view(reinterpret_cast<const char*>(block.data()) + index, length);
  }
};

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

// Interleaves the odd-addressed bytes (ROM 0x101, 0x103, ...) and the
// even-addressed ones (ROM 0x100, 0x102, ...) back into ROM order.
void Interleave(const std::vector<unsigned char>& odd, const std::vector<unsigned char>& even,
                HeaderBlock& block) {
  for (size_t k = 0; k < 128; ++k) {
    block[2 * k + 1] = odd[k];
    block[2 * k] = even[k];
  }
}

GenesisHeader ReadGenesisHeader(std::FILE* image, GenesisLayout layout, uint64_t file_size,
                                uint64_t copier_header_size) {
  GenesisHeader header;
  switch (layout) {
    case GenesisLayout::kSmd:
      // ROM 0x100 lies 0x80 bytes into the odd and the even half of the
      // first 16 KiB block.
      Interleave(ReadImageBytes(image, copier_header_size + 0x80, 128),
                 ReadImageBytes(image, copier_header_size + 0x2080, 128), header.block);
      break;
    case GenesisLayout::kMgd:
      Interleave(ReadImageBytes(image, 0x80, 128),
                 ReadImageBytes(image, file_size / 2 + 0x80, 128), header.block);
      break;
    default: {
      std::vector<unsigned char> bytes = ReadImageBytes(image, copier_header_size + 0x100, 256);
      std::copy(bytes.begin(), bytes.end(), header.block.begin());
      break;
    }
  }
  return header;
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

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string CompanyName(std::string_view code) {
  if (const GenesisCompany* company = FindGenesisCompany(code)) return std::string(company->name);
  return std::string(UpToNul(code));
}

}  // namespace

void DecodeGenesis(ScanContext& context, uint64_t file_size, GenesisLayout layout_hint) {
  std::optional<ImageEntry> entry = BeginImageEntry(context, kGenesis);
  if (!entry) return;
  const uint64_t copier_header_size = static_cast<uint64_t>(context.detected.copier_header_size);

  const GenesisLayout layout = SettleLayout(entry->image, file_size, layout_hint);
  const GenesisHeader header = ReadGenesisHeader(entry->image, layout, file_size, copier_header_size);

  std::string japanese_title =
      ShortenedTitle(header.Field(GenesisHeader::kDomesticTitle, 48));
  std::string us_title = ShortenedTitle(header.Field(GenesisHeader::kOverseasTitle, 48));
  std::string country(UpToNul(header.Field(GenesisHeader::kCountry, 3)));
  std::string company = CompanyName(header.Field(GenesisHeader::kCompanyCode, 5));

  StartImageChecksum(context, ChecksumLayoutOf(layout), file_size);

  // Further part files are only measured (and, for SMD, checksummed on).
  uint64_t total_size = file_size;
  auto take_part = [&](const std::string& name, uint64_t length) {
    if (context.want_checksum && layout == GenesisLayout::kSmd) {
      RomChecksum(name, ChecksumLayout::kPartFile, length, context.detected, context.last_checksum);
    }
  };
  if (std::optional<size_t> position = NumberedSeriesPosition(context.current_path)) {
    total_size += ForEachFurtherPart(context.current_path, *position, take_part);
  }
  if (std::optional<size_t> position = LetteredSeriesPosition(context.current_path)) {
    total_size += ForEachFurtherPart(context.current_path, *position, take_part);
  }

  if (IsBlank(us_title)) us_title = japanese_title;
  const uint64_t megabits =
      total_size > copier_header_size ? (total_size - copier_header_size) / kMegabit : 0;

  char size_field[24];
  std::snprintf(size_field, sizeof size_field, "%2.2llu",
                static_cast<unsigned long long>(megabits));
  PrintFirstLine(context, "[SGEN/" + std::string(size_field) + "/" + PadField(country, 3) + "] [" +
                              PadField(us_title, 30) + "]");

  std::string controllers(UpToNul(header.Field(GenesisHeader::kControllers, 3)));
  std::string ram = header.block[GenesisHeader::kBackupRam] == 'R' ? "RAM" : "   ";
  std::string header_mark = copier_header_size != 0 ? "HDR" : "   ";
  if (context.two_line) {
    std::string third_field = ChecksumField(context, japanese_title);
    PrintSecondLine(context, std::string("[") + PadField(company, 20) + "] [ROM/" + ram + "/" +
                                 PadField(controllers, 3) + "/" + header_mark + "/" +
                                 std::string(FormatName(layout)) + "]   [" +
                                 PadField(third_field, 30) + "]");
  }

  FinishImageEntry(context, *entry);
}

}  // namespace vorn

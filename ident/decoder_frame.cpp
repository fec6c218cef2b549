#include "ident/decoder_frame.h"

#include <cstdio>

#include "listing/listing_output.h"
#include "listing/listing_text.h"
#include "platform/platform.h"
#include "refdata/database_lookup.h"

namespace vorn {

std::optional<ImageEntry> BeginImageEntry(ScanContext& context, ConsoleType family) {
  context.entry.family_counts[family] += 1;
  ImageEntry entry;
  // The image the detector opened serves again; the dispatch closes it.
  entry.image = context.current_image != nullptr ? context.current_image
                                                 : OpenRegularFile(context.current_path);
  if (entry.image == nullptr) {
    context.entry.messages += CouldNotOpenFileLine(context.current_path);
    return std::nullopt;
  }
  entry.entry_start = EntryPosition(context);
  return entry;
}

std::vector<unsigned char> ReadImageBytes(std::FILE* image, uint64_t offset, size_t length) {
  std::vector<unsigned char> bytes(length, 0);
  if (std::fseek(image, static_cast<long>(offset), SEEK_SET) == 0) {
    size_t got = std::fread(bytes.data(), 1, length, image);
    (void)got;  // what the file does not hold stays 0
  }
  std::clearerr(image);
  return bytes;
}

void StartImageChecksum(ScanContext& context,
                        const std::function<Result<uint32_t>(const RomFile& image)>& checksum) {
  context.last_checksum = 0xFFFFFFFF;
  if (!context.want_checksum) return;
  const Result<uint32_t> taken = checksum(RomFile{context.current_image, context.current_path});
  if (taken) {
    context.last_checksum = *taken;
  } else {
    context.entry.messages += taken.status().message();
  }
}

std::string ChecksumField(ScanContext& context, const std::string& no_checksum) {
  if (!context.want_checksum) return no_checksum;
  std::string field = ChecksumText(context.last_checksum);
  std::string title, type_code;
  if (LookupChecksum(context.database_file, context.database_size, context.last_checksum, title,
                     type_code, context.entry.family_counts)) {
    field = title;
  }
  return field;
}

void PrintFirstLine(ScanContext& context, const std::string& groups) {
  AddEntryLine(context, context.listing_prefix + groups);
}

void PrintSecondLine(ScanContext& context, const std::string& line) {
  if (context.two_line) AddEntryLine(context, line);
}

void FinishImageEntry(ScanContext& context, ImageEntry& entry) {
  AddComparisonRecord(context, entry.entry_start, context.last_checksum);
  if (entry.image != context.current_image) std::fclose(entry.image);
  entry.image = nullptr;
}

uint64_t ForEachFurtherPart(const std::string& path, size_t position,
                            const std::function<void(const std::string&, uint64_t)>& visit) {
  uint64_t total = 0;
  std::string name = path;
  while (StepToNextPart(name, position)) {
    std::FILE* part = OpenRegularFile(name);
    if (part == nullptr) break;
    const uint64_t length = StreamLength(part);
    std::fclose(part);
    total += length;
    visit(name, length);
  }
  return total;
}

}  // namespace vorn

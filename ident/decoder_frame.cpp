#include "ident/decoder_frame.h"

#include <cstdio>

#include "listing/listing_output.h"
#include "listing/listing_text.h"
#include "platform/platform.h"
#include "refdata/database_lookup.h"

namespace vorn {

std::optional<ImageEntry> BeginImageEntry(FileExamination& file, ConsoleType family) {
  file.entry.family_counts[family] += 1;
  file.fields.family = std::string(FindConsoleType(family).code);
  // The image the detector opened serves again.
  if (!file.image) file.image = OwnedFile(OpenRegularFile(file.path));
  if (!file.image) {
    file.entry.messages += CouldNotOpenFileLine(file.path);
    return std::nullopt;
  }
  return ImageEntry{file.image.get(), EntryPosition(file)};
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

void StartImageChecksum(FileExamination& file,
                        const std::function<Result<uint32_t>(const RomFile& image)>& checksum) {
  file.last_checksum = 0xFFFFFFFF;
  if (!file.settings.want_checksum) return;
  const Result<uint32_t> taken = checksum(RomFile{file.image.get(), file.path});
  if (taken) {
    file.last_checksum = *taken;
    file.fields.checksum = *taken;
  } else {
    file.entry.messages += taken.status().message();
  }
}

std::string ChecksumField(FileExamination& file, const std::string& no_checksum) {
  if (!file.settings.want_checksum) return no_checksum;
  std::string field = ChecksumText(file.last_checksum);
  std::string title, type_code;
  // Without a second line (a JSON object's title alone) the summary counts
  // nothing more than a run without JSON does.
  FamilyCounts unlisted{};
  if (LookupChecksum(file.settings.database_file.get(), file.settings.database_size,
                     file.last_checksum, title, type_code,
                     file.settings.two_line ? file.entry.family_counts : unlisted)) {
    field = title;
    file.fields.database_title = title;
  }
  return field;
}

bool WantsSecondLine(const FileExamination& file) {
  return file.settings.two_line || file.settings.json;
}

void PrintFirstLine(FileExamination& file, const std::string& groups) {
  AddEntryLine(file, file.listing_prefix + groups);
}

void PrintSecondLine(FileExamination& file, const std::string& line) {
  if (file.settings.two_line) AddEntryLine(file, line);
}

void FinishImageEntry(FileExamination& file, const ImageEntry& entry) {
  AddComparisonRecord(file, entry.entry_start, file.last_checksum);
}

uint64_t ForEachFurtherPart(const std::string& path, size_t position,
                            const std::function<void(const std::string&, uint64_t)>& visit) {
  uint64_t total = 0;
  std::string name = path;
  while (StepToNextPart(name, position)) {
    OwnedFile part(OpenRegularFile(name));
    if (!part) break;
    const uint64_t length = StreamLength(part.get());
    part.Reset();
    total += length;
    visit(name, length);
  }
  return total;
}

}  // namespace vorn

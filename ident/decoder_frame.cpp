#include "ident/decoder_frame.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "ident/dump_headers.h"
#include "listing/listing_output.h"
#include "listing/listing_text.h"
#include "platform/platform.h"
#include "refdata/database_lookup.h"

namespace vorn {
namespace {

// The copier headers the detector knows are 512 bytes long.
constexpr uint64_t kCopierHeaderSize = 512;

}  // namespace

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
  // A short read sets the end-of-file mark on a stream that later reads share, so it is cleared
  // here.
  std::clearerr(image);
  return bytes;
}

namespace {

// TakeImageDigests of an image read now; the roms the digests match are
// looked up unless the examination leaves that for later.
Result<uint32_t> ReadImageDigests(FileExamination& file, const DigestedImage& image,
                                  const ImageRead& read) {
  const ScanSettings& settings = file.settings;
  RomDigests digests;
  if (settings.want_checksum) digests.checksum.emplace(image.checksum);
  if (settings.digests.any()) {
    // The copier header that the readers leave out of the pieces, or the
    // mark of a header that an unrecognised file's pieces begin with.
    const uint64_t wanted = image.unrecognised ? kDumpHeaderMarkEnd : kCopierHeaderSize;
    std::vector<unsigned char> start;
    if (file.image) {
      start = ReadImageBytes(file.image.get(), 0,
                             static_cast<size_t>(std::min(wanted, image.checksum.size)));
    }
    const uint64_t header_in_pieces =
        image.unrecognised ? DumpHeaderSize(start.data(), start.size(), image.checksum.size) : 0;
    digests.dump.emplace(settings.digests, std::move(start), header_in_pieces);
  }
  if (!digests.checksum && !digests.dump) return Status::Failure("");
  if (Status status = read(RomFile{file.image.get(), file.path}, digests); !status.ok()) {
    file.entry.messages += status.message();
    return Status::Failure("");
  }
  if (digests.dump) {
    if (std::optional<FileDigests> taken = digests.dump->Finish()) {
      file.entry.digests = std::make_shared<const FileDigests>(*taken);
      if (file.defer_lookups) {
        file.entry.lookup_pending = true;
      } else {
        FindFileMatches(settings.dat_catalog, *taken, settings.strict, file.entry.dat_roms);
      }
    }
  }
  if (!digests.checksum) return Status::Failure("");
  return digests.checksum->Finish();
}

}  // namespace

Result<uint32_t> TakeImageDigests(FileExamination& file, const DigestedImage& image,
                                  const ImageRead& read) {
  if (file.replay && file.replayed < file.replay->size()) {
    // Read before: only looked up now.
    const TakenDigests& again = (*file.replay)[file.replayed++];
    file.entry.messages += again.messages;
    if (again.digests) {
      file.entry.digests = again.digests;
      FindFileMatches(file.settings.dat_catalog, *again.digests, file.settings.strict,
                      file.entry.dat_roms);
    }
    return again.checksum;
  }
  if (!file.defer_lookups) return ReadImageDigests(file, image, read);
  // Kept for the look-up once the catalog is made.
  const size_t messages_before = file.entry.messages.size();
  const std::shared_ptr<const FileDigests> digests_before = file.entry.digests;
  TakenDigests taken;
  taken.checksum = ReadImageDigests(file, image, read);
  if (file.entry.digests != digests_before) taken.digests = file.entry.digests;
  taken.messages = file.entry.messages.substr(messages_before);
  file.taken.push_back(std::move(taken));
  return file.taken.back().checksum;
}

std::optional<DatHit> FirstDatHit(const FileExamination& file) {
  if (file.entry.dat_roms.empty()) return std::nullopt;
  const DatCatalog& catalog = file.settings.dat_catalog;
  const DatRomRef first = file.entry.dat_roms.front();
  return DatHit{GameOf(catalog, first).name, ConsoleTypeOfDat(catalog.dats[first.dat].name)};
}

void DropDatDigests(FileExamination& file) {
  file.entry.digests.reset();
  file.entry.dat_roms.clear();
  file.entry.lookup_pending = false;
}

void StartImageChecksum(FileExamination& file, const ChecksumImage& checksum,
                        const ImageRead& read) {
  file.last_checksum = 0xFFFFFFFF;
  const Result<uint32_t> taken = TakeImageDigests(file, DigestedImage{checksum, false}, read);
  if (file.settings.want_checksum && taken) {
    file.last_checksum = *taken;
    file.fields.checksum = *taken;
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
  // A DAT's name is shown in place of the database's.
  if (std::optional<DatHit> hit = FirstDatHit(file)) field = DatNameField(hit->game, 30);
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

}  // namespace vorn

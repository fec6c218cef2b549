#include "diff/scratch_file.h"

#include <algorithm>

#include "diff/messages.h"
#include "platform/scratch_files.h"
#include "refdata/comparison_record.h"
#include "refdata/little_endian.h"

namespace vorn {
namespace {

// The scratch files are streamed twice per section; a large buffer keeps the
// reads few.
constexpr size_t kScratchBuffer = size_t{64} << 10;

}  // namespace

void EncodeScratchRecord(const ScratchRecord& record, unsigned char* dst) {
  EncodeLe32(dst, record.entry_start);
  EncodeLe16(dst + 4, static_cast<uint16_t>(record.entry_length));
  EncodeLe32(dst + 6, record.checksum);
}

ScratchRecord DecodeScratchRecord(const unsigned char* src) {
  return {DecodeLe32(src), DecodeLe16(src + 4), DecodeLe32(src + 6)};
}

ScratchFile::~ScratchFile() {
  file_.Reset();
  if (created_) RemoveScratchFile(name_);
}

bool ScratchFile::Create() {
  file_ = OwnedFile(CreateScratchFile(name_));
  if (!file_) {
    SayNamed("Could not open temp file %s for writing\n", name_);
    return false;
  }
  created_ = true;
  std::setvbuf(file_.get(), nullptr, _IOFBF, kScratchBuffer);
  return true;
}

bool ScratchFile::Fill(std::FILE* comparison_file) {
  std::vector<ScratchRecord> records;
  ComparisonRecord record;
  while (ReadComparisonRecord(comparison_file, record)) {
    records.push_back({record.entry_start, record.entry_end - record.entry_start, record.checksum});
  }
  // Each record goes before the first one whose checksum is greater or equal,
  // so equal checksums come out in the reverse of their file order: reversing
  // first and then sorting stably gives exactly that order.
  std::reverse(records.begin(), records.end());
  std::stable_sort(records.begin(), records.end(),
                   [](const ScratchRecord& a, const ScratchRecord& b) { return a.checksum < b.checksum; });
  bool written = true;
  unsigned char bytes[kScratchRecordSize];
  for (size_t i = 0; i < records.size() && written; ++i) {
    if (records[i].entry_length > 0xFFFF) long_entries_.emplace_back(i, records[i].entry_length);
    EncodeScratchRecord(records[i], bytes);
    written = std::fwrite(bytes, 1, sizeof bytes, file_.get()) == sizeof bytes;
  }
  written = written && std::fflush(file_.get()) == 0 && !std::ferror(file_.get());
  if (!written) SayNamed("Could not write file %s\n", name_);
  return written;
}

bool ScratchFile::StartReading(const char* message) {
  next_index_ = 0;
  next_long_ = 0;
  if (std::fseek(file_.get(), 0, SEEK_SET) != 0) {
    SayNamed(message, name_);
    return false;
  }
  return true;
}

bool ScratchFile::Next(ScratchRecord& record) {
  unsigned char bytes[kScratchRecordSize];
  if (std::fread(bytes, 1, sizeof bytes, file_.get()) != sizeof bytes) return false;
  record = DecodeScratchRecord(bytes);
  if (next_long_ < long_entries_.size() && long_entries_[next_long_].first == next_index_) {
    record.entry_length = long_entries_[next_long_++].second;
  }
  ++next_index_;
  return true;
}

}  // namespace vorn

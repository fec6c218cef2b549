#include "diff/scratch_file.h"

#include <algorithm>

#include "platform/little_endian.h"
#include "platform/scratch_files.h"
#include "refdata/checksum_order.h"
#include "refdata/named_message.h"

namespace vorn {
namespace {

// The scratch files are written and streamed in pieces of many records.
constexpr size_t kScratchRecordsPerPiece = 6400;

// Writes `record` as its 10 bytes. REQUIRES: dst has room for 10 bytes.
void EncodeScratchRecord(const ScratchRecord& record, unsigned char* dst) {
  EncodeLe32(dst, record.entry_start);
  EncodeLe16(dst + 4, static_cast<uint16_t>(record.entry_length));
  EncodeLe32(dst + 6, record.checksum);
}

// Reads the record stored in src[0..9]; entry_length is the stored 16 bits.
ScratchRecord DecodeScratchRecord(const unsigned char* src) {
  return {DecodeLe32(src), DecodeLe16(src + 4), DecodeLe32(src + 6)};
}

}  // namespace

ScratchFile::~ScratchFile() {
  file_.Reset();
  if (created_) RemoveScratchFile(name_);
}

Status ScratchFile::Create() {
  file_ = OwnedFile(CreateScratchFile(name_));
  if (!file_) return NamedFailure("Could not open temp file %s for writing\n", name_);
  created_ = true;
  return Status();
}

Result<std::vector<ComparisonRecord>> ReadRecords(std::FILE* comparison_file,
                                                  std::string_view comparison_name) {
  std::vector<ComparisonRecord> records;
  if (!ReadComparisonRecords(comparison_file, records)) {
    return NamedFailure("Could not read file %s\n", comparison_name);
  }
  return records;
}

Status ScratchFile::Fill(std::vector<ComparisonRecord> comparison_records) {
  std::vector<ScratchRecord> records;
  {
    // Gone before the sort, which needs room of its own.
    const std::vector<ComparisonRecord> read = std::move(comparison_records);
    records.reserve(read.size());
    // Each record goes before the first one whose checksum is greater or
    // equal, so equal checksums come out in the reverse of their file order:
    // taking them in reverse and then sorting stably gives exactly that order.
    for (auto r = read.rbegin(); r != read.rend(); ++r) {
      records.push_back({r->entry_start, r->entry_end - r->entry_start, r->checksum});
    }
  }
  StableSortByChecksum(records);
  bool written = true;
  std::vector<unsigned char> piece(kScratchRecordsPerPiece * kScratchRecordSize);
  for (size_t i = 0; i < records.size() && written; i += kScratchRecordsPerPiece) {
    const size_t count = std::min(kScratchRecordsPerPiece, records.size() - i);
    for (size_t k = 0; k < count; ++k) {
      const ScratchRecord& r = records[i + k];
      if (r.entry_length > 0xFFFF) long_entries_.emplace_back(i + k, r.entry_length);
      EncodeScratchRecord(r, piece.data() + k * kScratchRecordSize);
    }
    const size_t bytes = count * kScratchRecordSize;
    written = std::fwrite(piece.data(), 1, bytes, file_.get()) == bytes;
  }
  written = written && std::fflush(file_.get()) == 0 && !std::ferror(file_.get());
  if (!written) return NamedFailure("Could not write file %s\n", name_);
  return Status();
}

Status ScratchFile::StartReading(std::string_view message) {
  next_index_ = 0;
  next_long_ = 0;
  piece_.clear();
  piece_at_ = 0;
  if (std::fseek(file_.get(), 0, SEEK_SET) != 0) return NamedFailure(message, name_);
  return Status();
}

bool ScratchFile::Next(ScratchRecord& record) {
  if (piece_.size() - piece_at_ < static_cast<size_t>(kScratchRecordSize)) {
    // Keep a record cut by the end of the last piece, then read on.
    piece_.erase(piece_.begin(), piece_.begin() + static_cast<std::ptrdiff_t>(piece_at_));
    piece_at_ = 0;
    const size_t held = piece_.size();
    piece_.resize(kScratchRecordsPerPiece * kScratchRecordSize);
    piece_.resize(held + std::fread(piece_.data() + held, 1, piece_.size() - held, file_.get()));
    if (piece_.size() < static_cast<size_t>(kScratchRecordSize)) return false;
  }
  record = DecodeScratchRecord(piece_.data() + piece_at_);
  piece_at_ += kScratchRecordSize;
  if (next_long_ < long_entries_.size() && long_entries_[next_long_].first == next_index_) {
    record.entry_length = long_entries_[next_long_++].second;
  }
  ++next_index_;
  return true;
}

bool ScratchFile::PeekStart(size_t ahead, uint32_t& entry_start) const {
  const size_t at = piece_at_ + ahead * kScratchRecordSize;
  if (at + kScratchRecordSize > piece_.size()) return false;
  entry_start = DecodeLe32(piece_.data() + at);
  return true;
}

}  // namespace vorn

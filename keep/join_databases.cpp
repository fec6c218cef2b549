/*
 * Merges two record streams in one pass, always writing the record with the lower checksum and
 * reading the next from the input it came from. JoinInput holds the current record of one input;
 * its constructor reads the first, so the loop can compare at once.
 */
#include "keep/join_databases.h"

#include "keep/block_writer.h"
#include "refdata/database_record.h"

namespace vorn {
namespace {

// One input and its current record.
struct JoinInput {
  explicit JoinInput(const KeepInput& input) : file(input.file), progress(input.progress) {
    Advance();
  }
  void Advance() {
    present = ReadDatabaseRecord(file, record);
    if (present && progress != nullptr) progress->Add(1, kDatabaseRecordSize);
  }

  std::FILE* file;
  ReadProgress* progress;
  DatabaseRecord record;
  bool present = false;
};

// Records are copied as the 35 bytes that were read.
void Write(BlockWriter& out, const DatabaseRecord& record) {
  EncodeDatabaseRecord(record, out.Claim(kDatabaseRecordSize));
}

}  // namespace

Status JoinDatabases(const KeepInput& first, const KeepInput& second, std::FILE* output) {
  BlockWriter out(output);
  JoinInput a(first);
  JoinInput b(second);
  while (a.present && b.present) {
    if (b.record.checksum > a.record.checksum) {
      Write(out, a.record);
      a.Advance();
    } else if (b.record.checksum < a.record.checksum) {
      Write(out, b.record);
      b.Advance();
    } else {
      // Equal checksums use up one record of each input, and only the first input's is written.
      Write(out, a.record);
      a.Advance();
      b.Advance();
    }
  }
  // At most one of these loops has records left.
  for (; b.present; b.Advance()) Write(out, b.record);
  for (; a.present; a.Advance()) Write(out, a.record);
  out.Flush();
  // A read error ends the merge like an end of file; only the stream's error flag tells them
  // apart.
  if (std::ferror(first.file)) return ReadFailure(first);
  if (std::ferror(second.file)) return ReadFailure(second);
  return Status();
}

}  // namespace vorn

#include "keep/join_databases.h"

#include "keep/block_io.h"
#include "refdata/database_record.h"

namespace vorn {
namespace {

constexpr size_t kJoinBlock = size_t{256} << 10;

// One input and its current record.
struct JoinInput {
  explicit JoinInput(std::FILE* file) : reader(file, kJoinBlock) { Advance(); }
  void Advance() {
    present = reader.Read(record, kDatabaseRecordSize);
    if (present) checksum = DecodeDatabaseRecord(record).checksum;
  }

  BlockReader reader;
  unsigned char record[kDatabaseRecordSize] = {};
  uint32_t checksum = 0;
  bool present = false;
};

}  // namespace

KeepResult JoinDatabases(std::FILE* first, std::FILE* second, std::FILE* output) {
  BlockWriter out(output);
  JoinInput a(first);
  JoinInput b(second);
  while (a.present && b.present) {
    if (b.checksum > a.checksum) {
      out.Write(a.record, kDatabaseRecordSize);
      a.Advance();
    } else if (b.checksum < a.checksum) {
      out.Write(b.record, kDatabaseRecordSize);
      b.Advance();
    } else {
      out.Write(a.record, kDatabaseRecordSize);
      a.Advance();
      b.Advance();
    }
  }
  for (; b.present; b.Advance()) out.Write(b.record, kDatabaseRecordSize);
  for (; a.present; a.Advance()) out.Write(a.record, kDatabaseRecordSize);
  out.Flush();
  if (a.reader.Failed()) return KeepResult{false, "", 1};
  if (b.reader.Failed()) return KeepResult{false, "", 2};
  return KeepResult{};
}

}  // namespace vorn

#include "keep/join_databases.h"

#include "keep/block_io.h"
#include "refdata/database_record.h"
#include "refdata/little_endian.h"

namespace vorn {
namespace {

// One input and its current record.
struct JoinInput {
  explicit JoinInput(std::FILE* file) : reader(file) { Advance(); }
  void Advance() { present = reader.Read(record, kDatabaseRecordSize); }
  uint32_t Checksum() const { return DecodeLe32(record); }

  BlockReader reader;
  unsigned char record[kDatabaseRecordSize] = {};
  bool present = false;
};

}  // namespace

KeepResult JoinDatabases(std::FILE* first, std::FILE* second, std::FILE* output) {
  BlockWriter out(output);
  JoinInput a(first);
  JoinInput b(second);
  while (a.present && b.present) {
    uint32_t checksum_a = a.Checksum();
    uint32_t checksum_b = b.Checksum();
    if (checksum_b > checksum_a) {
      out.Write(a.record, kDatabaseRecordSize);
      a.Advance();
    } else if (checksum_b < checksum_a) {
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

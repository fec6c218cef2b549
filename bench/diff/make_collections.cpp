// Writes two collections for the vorndiff benchmark into the current folder:
// listings ONE.TXT and TWO.TXT of N two-line entries each with their
// comparison data files ONE.DAT and TWO.DAT (half of the checksums shared),
// and a database ALL.DB of N records in checksum order.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "refdata/comparison_record.h"
#include "refdata/database_record.h"

namespace {

// Each entry yields one record holding the offset of its first byte in the listing, the offset
// just past its last byte, and its checksum. Both files are opened in binary mode, so the CR LF
// pairs land as written and the offsets count real bytes.
void WriteCollection(const char* listing_name, const char* comparison_name,
                     const std::vector<uint32_t>& checksums) {
  std::FILE* listing = std::fopen(listing_name, "wb");
  std::FILE* comparison = std::fopen(comparison_name, "wb");
  // The + 1 writes the name's terminating zero as well, so the head is a zero-terminated string
  // directly ahead of the first record.
  std::fwrite(listing_name, 1, std::char_traits<char>::length(listing_name) + 1, comparison);
  uint32_t position = 0;
  char line[256];
  for (size_t i = 0; i < checksums.size(); ++i) {
    int n = std::snprintf(line, sizeof line,
                          "GAME%07zu.SMC  1048576 05-03-97  [UNKN/  /   ] [%-30.30s]\r\n"
                          "[                    ] [   /   /   /   /   ]   "
                          "[Checksum=0x%08X           ]\r\n",
                          i, "", checksums[i]);
    std::fwrite(line, 1, static_cast<size_t>(n), listing);
    vorn::ComparisonRecord record{position, position + static_cast<uint32_t>(n), checksums[i]};
    unsigned char bytes[vorn::kComparisonRecordSize];
    vorn::EncodeComparisonRecord(record, bytes);
    std::fwrite(bytes, 1, sizeof bytes, comparison);
    // The next entry starts where this one ended: if both are n bytes long, the records cover 0 to
    // n and n to 2n.
    position += static_cast<uint32_t>(n);
  }
  std::fclose(listing);
  std::fclose(comparison);
}

}  // namespace

int main(int argc, char** argv) {
  size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
  std::mt19937 random(12345);
  std::vector<uint32_t> one(n), two(n);
  for (auto& c : one) c = random();
  // Odd places reuse the checksum of `one`, even places draw a new one: n = 4 gives new, one[1],
  // new, one[3].
  for (size_t i = 0; i < n; ++i) two[i] = i % 2 ? one[i] : random();
  // Without the shuffle the shared checksums would stand at the same places in both listings.
  std::shuffle(two.begin(), two.end(), random);
  WriteCollection("ONE.TXT", "ONE.DAT", one);
  WriteCollection("TWO.TXT", "TWO.DAT", two);

  std::vector<uint32_t> known = two;
  // The comparison with a database merges by rising checksum, so the records must be written in
  // that order.
  std::sort(known.begin(), known.end());
  std::FILE* database = std::fopen("ALL.DB", "wb");
  for (uint32_t checksum : known) {
    vorn::DatabaseRecord record;
    record.checksum = checksum;
    record.console_type = 12;
    std::fill(record.title.begin(), record.title.end(), 'T');
    unsigned char bytes[vorn::kDatabaseRecordSize];
    vorn::EncodeDatabaseRecord(record, bytes);
    std::fwrite(bytes, 1, sizeof bytes, database);
  }
  std::fclose(database);
  return 0;
}

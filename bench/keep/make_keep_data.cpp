// Writes the inputs of the database tool's speed comparison into a folder:
//   LIST.TXT  a two-line listing file (CR LF line ends, summary block) of
//             `count` entries with distinct random checksums
//   A.DB B.DB two database files of `count` records each, sorted, with
//             random checksums (some of them in both)
// Usage: make_keep_data FOLDER COUNT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "refdata/console_type.h"
#include "refdata/database_record.h"

namespace {

// Draws until `count` different values are found, in the order drawn. `count` must not exceed
// 4,294,967,294, the number of 32-bit values left after the two excluded ones, or the loop never
// ends. Values are distinct within one call only; two calls can return the same checksum.
std::vector<uint32_t> DistinctChecksums(std::mt19937& random, size_t count) {
  std::unordered_set<uint32_t> seen;
  std::vector<uint32_t> checksums;
  while (checksums.size() < count) {
    uint32_t checksum = static_cast<uint32_t>(random());
    // insert().second is false for a value already in the set, so a repeat is drawn again instead
    // of shortening the result.
    if (checksum == 0 || checksum == 0xFFFFFFFFu || !seen.insert(checksum).second) continue;
    checksums.push_back(checksum);
  }
  return checksums;
}

// Returns exactly 30 characters. Words are added while the title is shorter than 18, so it reaches
// at most 17 + 8 = 25 with "FIGHTER " last; up to three digits make 28, and the resize only pads.
// WriteDatabase copies the whole string into the record's title and relies on this length.
std::string Title(std::mt19937& random) {
  static const char* const kWords[] = {"SUPER", "MARIO",  "SONIC",  "RALLY",  "QUEST", "WORLD",
                                       "KART",  "TENNIS", "SOCCER", "DRAGON", "STAR",  "FIGHTER"};
  std::string title;
  while (title.size() < 18) title += std::string(kWords[random() % 12]) + " ";
  title += std::to_string(random() % 1000);
  title.resize(30, ' ');
  return title;
}

bool WriteListing(const std::string& path, std::mt19937& random, size_t count) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::vector<uint32_t> checksums = DistinctChecksums(random, count);
  char line[256];
  for (size_t i = 0; i < count; ++i) {
    const vorn::ConsoleTypeInfo& type = vorn::kConsoleTypes[random() % 12];
    std::string name = "GAME" + std::to_string(i) + ".BIN";
    // Keeps the name column 12 wide: "GAME7.BIN" gets three spaces, while from entry 10000 on the
    // end is cut, as in "GAME10000.BI".
    name.resize(12, ' ');
    // The temporary strings behind the c_str() pointers live until this whole statement ends, so
    // they outlast the call that reads them.
    std::snprintf(line, sizeof line, "%s  %8ld %2.2u-%2.2u-%2.2u  [%-4.4s/32/USA] [%s]\r\n",
                  name.c_str(), 1048576L, 5u, 3u, 97u, std::string(type.code).c_str(),
                  Title(random).c_str());
    std::fputs(line, file);
    std::snprintf(line, sizeof line,
                  "[%-20.20s] [ROM/SRM/   /   /   ]   [Checksum=0x%8.8X           ]\r\n", "Maker",
                  static_cast<unsigned>(checksums[i]));
    std::fputs(line, file);
  }
  std::fputs("\r\nExamined 0 files along with 0 files in 0 archives\r\n", file);
  // Closing writes out what is still buffered, so a failure at that point also makes the result
  // false.
  return std::fclose(file) == 0;
}

// Takes the checksums by value and sorts its own copy, which leaves the caller's order alone.
bool WriteDatabase(const std::string& path, std::vector<uint32_t> checksums, std::mt19937& random) {
  std::sort(checksums.begin(), checksums.end());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  for (uint32_t checksum : checksums) {
    vorn::DatabaseRecord record;
    record.checksum = checksum;
    record.console_type = static_cast<uint8_t>(1 + random() % 12);
    std::string title = Title(random);
    std::copy(title.begin(), title.end(), record.title.begin());
    unsigned char bytes[vorn::kDatabaseRecordSize];
    vorn::EncodeDatabaseRecord(record, bytes);
    std::fwrite(bytes, 1, sizeof bytes, file);
  }
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("Usage: make_keep_data FOLDER COUNT\n");
    return 2;
  }
  std::string folder = argv[1];
  size_t count = std::strtoul(argv[2], nullptr, 10);
  // One generator with a fixed seed feeds every step below, so adding, removing or reordering a
  // draw changes all the data made after it.
  std::mt19937 random(20261222);
  std::vector<uint32_t> a = DistinctChecksums(random, count);
  std::vector<uint32_t> b = DistinctChecksums(random, count);
  // A tenth of the second file's checksums are also in the first.
  for (size_t i = 0; i < count / 10; ++i) b[i] = a[i * 10];
  // A value copied from `a` may already occur elsewhere in `b`. Sorting brings equal values
  // together, which std::unique needs, and B.DB can therefore hold slightly fewer than `count`
  // records.
  std::sort(b.begin(), b.end());
  b.erase(std::unique(b.begin(), b.end()), b.end());
  // The calls run from left to right and stop at the first failure, so later files are not written
  // then.
  bool ok = WriteListing(folder + "/LIST.TXT", random, count) &&
            WriteDatabase(folder + "/A.DB", a, random) &&
            WriteDatabase(folder + "/B.DB", b, random);
  if (!ok) std::printf("Could not write the files in %s\n", folder.c_str());
  return ok ? 0 : 1;
}

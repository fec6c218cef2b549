// vorndiff's readers: the comparison of two collections through their
// comparison data files and listings, and the comparison of a collection with
// a database file. Runs inside a private working folder, where the listings
// are written under the names the heads give and the scratch files are made.
//
// Input: a mode byte (bit 0: with a database; bits 1-2: which heads), four
// 16-bit lengths, then the first comparison file's records, the second's (or
// the database), and the two listings.
//
// Properties: when the records of both sides describe whole entries of their
// listings, one after another, the difference file is exactly both sections,
// each holding the entries of its side whose checksum the other side lacks,
// by ascending checksum (equal ones in reverse file order), each copied from
// its listing; otherwise the run fails and writes nothing. The scratch files
// are gone afterwards. The database report holds one line per database record
// whose checksum the collection lacks (exactly those, when the database is
// sorted without duplicates), each line one line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "diff/compare_collections.h"
#include "diff/compare_database.h"
#include "fuzz/fuzz_support.h"
#include "platform/little_endian.h"
#include "refdata/comparison_record.h"
#include "refdata/database_record.h"

namespace {

struct Record {
  uint32_t start;
  uint32_t end;
  uint32_t checksum;
};

std::vector<Record> Records(std::string_view bytes) {
  std::vector<Record> records;
  for (size_t at = 0; at + vorn::kComparisonRecordSize <= bytes.size();
       at += vorn::kComparisonRecordSize) {
    vorn::ComparisonRecord r =
        vorn::DecodeComparisonRecord(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
    records.push_back({r.entry_start, r.entry_end, r.checksum});
  }
  return records;
}

std::set<uint32_t> Checksums(const std::vector<Record>& records) {
  std::set<uint32_t> checksums;
  for (const Record& r : records) checksums.insert(r.checksum);
  return checksums;
}

// True when each record's entry begins where the one before it ended and the
// last ends within the listing (positions of 32 bits, the end counted from
// the lengths).
bool Fits(const std::vector<Record>& records, size_t listing_size) {
  if (records.empty()) return true;
  uint64_t end = records[0].start;
  for (size_t i = 0; i < records.size(); ++i) {
    if (i > 0 && records[i].start != records[i - 1].end) return false;
    end += static_cast<uint32_t>(records[i].end - records[i].start);
  }
  return end <= listing_size;
}

// One section: the entries of `mine` whose checksum `theirs` lacks.
std::string Section(std::vector<Record> mine, const std::vector<Record>& theirs,
                    std::string_view listing) {
  std::reverse(mine.begin(), mine.end());
  std::stable_sort(mine.begin(), mine.end(),
                   [](const Record& a, const Record& b) { return a.checksum < b.checksum; });
  std::set<uint32_t> lacking = Checksums(theirs);
  std::string section;
  for (const Record& r : mine) {
    if (lacking.count(r.checksum) != 0) continue;
    section.append(listing.substr(r.start, r.end - r.start));
  }
  return section;
}

bool NoScratchFilesLeft() {
  for (const char* name : {"VORNDAT1.TMP", "VORNDAT2.TMP", "VORNSCAN.TMP"}) {
    if (std::FILE* file = std::fopen(name, "rb")) {
      std::fclose(file);
      return false;
    }
  }
  return true;
}

void FuzzCollections(int heads, std::string_view records1, std::string_view records2,
                     std::string_view listing1, std::string_view listing2) {
  // The heads: plain names, names behind directories (only the base name is
  // opened), both naming one listing, or a head naming no file.
  static const char* const kHeads[4][2] = {
      {"L1.TXT", "L2.TXT"}, {"../x/L1.TXT", "/abs/L2.TXT"}, {"L1.TXT", "L1.TXT"}, {"L1.TXT", ""}};
  const char* head1 = kHeads[heads][0];
  const char* head2 = kHeads[heads][1];
  vorn::fuzz::WriteWholeFile("L1.TXT", listing1);
  if (heads != 2) vorn::fuzz::WriteWholeFile("L2.TXT", listing2);
  if (heads == 2) listing2 = listing1;

  std::FILE* first = vorn::fuzz::FileWith(std::string(head1) + '\0' + std::string(records1));
  std::FILE* second = vorn::fuzz::FileWith(std::string(head2) + '\0' + std::string(records2));
  std::FILE* difference = vorn::fuzz::AnonymousFile();
  // The comparison files lie in the current folder, where the listings are.
  const std::string base1 = vorn::ListingBaseName(vorn::ReadComparisonHead(first));
  const std::string base2 = vorn::ListingBaseName(vorn::ReadComparisonHead(second));
  const vorn::Collection one{first, "C1.CMP", base1, base1};
  const vorn::Collection two{second, "C2.CMP", base2, base2};
  const bool ok = vorn::CompareComparisonFiles(difference, one, two).ok();
  std::string written = vorn::fuzz::ContentsOf(difference);
  std::fclose(first);
  std::fclose(second);
  std::fclose(difference);
  if (heads == 3) {
    VORN_FUZZ_CHECK(!ok && written.empty());
    return;
  }
  VORN_FUZZ_CHECK(NoScratchFilesLeft());
  std::vector<Record> r1 = Records(records1);
  std::vector<Record> r2 = Records(records2);
  if (!Fits(r1, listing1.size()) || !Fits(r2, listing2.size())) {
    VORN_FUZZ_CHECK(!ok && written.empty());
    return;
  }
  VORN_FUZZ_CHECK(ok);
  std::string name1 = "L1.TXT";
  std::string name2 = heads == 2 ? "L1.TXT" : "L2.TXT";
  std::string expected = "Files in " + name1 + " that aren't in " + name2 + " :\r\n" +
                         Section(r1, r2, listing1) + "\r\nFiles in " + name2 + " that aren't in " +
                         name1 + " :\r\n" + Section(r2, r1, listing2);
  VORN_FUZZ_CHECK(written == expected);
}

void FuzzDatabase(std::string_view records, std::string_view database) {
  std::FILE* comparison =
      vorn::fuzz::FileWith("L1.TXT" + std::string(1, '\0') + std::string(records));
  std::FILE* db = vorn::fuzz::FileWith(database);
  std::FILE* output = vorn::fuzz::AnonymousFile();
  vorn::ReadComparisonHead(comparison);
  const bool ok = vorn::CompareWithDatabase(comparison, "L1.CMP", db, "L1.DB", output, "\r\n").ok();
  std::string report = vorn::fuzz::ContentsOf(output);
  std::fclose(comparison);
  std::fclose(db);
  std::fclose(output);
  VORN_FUZZ_CHECK(ok);
  VORN_FUZZ_CHECK(NoScratchFilesLeft());

  // Every line is one line of 11 + 30 + 12 bytes and its line end.
  size_t lines = 0;
  for (size_t at = 0; at < report.size(); ++lines) {
    size_t end = report.find("\r\n", at);
    VORN_FUZZ_CHECK(end != std::string::npos);
    std::string_view line = std::string_view(report).substr(at, end - at);
    VORN_FUZZ_CHECK(line.size() == 53);
    for (unsigned char c : line) VORN_FUZZ_CHECK(c >= 0x20 && c != 0x7F);
    at = end + 2;
  }
  std::vector<uint32_t> checksums;
  for (size_t at = 0; at + vorn::kDatabaseRecordSize <= database.size();
       at += vorn::kDatabaseRecordSize) {
    checksums.push_back(
        vorn::DecodeLe32(reinterpret_cast<const unsigned char*>(database.data()) + at));
  }
  VORN_FUZZ_CHECK(lines <= checksums.size());
  bool sorted_unique = true;
  for (size_t i = 1; i < checksums.size(); ++i) sorted_unique &= checksums[i - 1] < checksums[i];
  if (sorted_unique) {
    std::set<uint32_t> have = Checksums(Records(records));
    size_t missing = 0;
    for (uint32_t checksum : checksums) missing += have.count(checksum) == 0;
    VORN_FUZZ_CHECK(lines == missing);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorn::fuzz::EnterQuietPrivateDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::fuzz::InputReader in{data, size};
  const uint8_t mode = in.Byte();
  uint32_t lengths[4];
  for (uint32_t& length : lengths) length = in.Number(2);
  std::string_view parts[4];
  for (int i = 0; i < 4; ++i) parts[i] = in.Take(i == 3 ? in.size : lengths[i]);
  if (mode & 1) {
    FuzzDatabase(parts[0], parts[1]);
  } else {
    FuzzCollections((mode >> 1) & 3, parts[0], parts[1], parts[2], parts[3]);
  }
  vorn::fuzz::EmptyPrivateDirectory();
  return 0;
}

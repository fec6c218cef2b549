/*
 * Tests LookupChecksum on database files whose contents are built as byte strings and then opened
 * as streams. Database keeps such a stream together with the size of its bytes and a running set
 * of family counts; its Lookup starts from marked output strings, so a test can tell a result from
 * a value left alone. The files range from evenly spread and clustered ones to empty, cut-off and
 * unsorted ones. Two tests call LookupChecksum directly, because they need a size that does not
 * match the file or no stream at all.
 */
#include "refdata/database_lookup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "refdata/database_record.h"
#include "tests/support/listing_fixtures.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::DatabaseEntry;
using test::DatabaseFile;

// A record titled "GAME " and its checksum in decimal unless a title is given.
DatabaseEntry Record(uint32_t checksum, uint8_t console_type = kSuperNintendo,
                     const std::string& title = "") {
  // The title carries the checksum, so a hit can be traced to its record: Record(16) is titled
  // "GAME 16". An empty title cannot be asked for, since it selects this default.
  return {checksum, console_type, title.empty() ? "GAME " + std::to_string(checksum) : title};
}

// An open database file holding `bytes`.
class Database {
 public:
  explicit Database(const std::string& bytes)
      : size_(static_cast<int64_t>(bytes.size())), file_(test::FileWith(bytes)) {}
  ~Database() { std::fclose(file_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  struct Hit {
    bool found = false;
    std::string title = "(untouched)";
    std::string type_code = "(untouched)";
  };

  Hit Lookup(uint32_t checksum) {
    Hit hit;
    // The stream is not rewound between calls, so each lookup has to work from wherever the one
    // before left the position.
    hit.found = LookupChecksum(file_, size_, checksum, hit.title, hit.type_code, counts);
    return hit;
  }

  FamilyCounts counts{};

 private:
  int64_t size_;
  std::FILE* file_;
};

// `title` as a record holds it, padded with spaces.
std::string FullTitle(const std::string& title) { return test::Padded(title, kDatabaseTitleSize); }

// Works only for records with the default title. A failed ASSERT leaves this function alone, so
// the calling test goes on with its next file.
void ExpectEveryRecordFound(Database& db, const std::vector<DatabaseEntry>& records) {
  for (const DatabaseEntry& record : records) {
    const Database::Hit hit = db.Lookup(record.checksum);
    ASSERT_TRUE(hit.found) << std::hex << record.checksum;
    // With duplicate checksums any of the equal records may come back.
    ASSERT_EQ(hit.title.substr(0, 5), "GAME ") << std::hex << record.checksum;
  }
}

TEST(LookupChecksum, FindsEveryRecordOfAnEvenlySpreadFile) {
  std::mt19937 random(1);
  std::vector<DatabaseEntry> records;
  // step is 42949, and record i gets a checksum from i * step to i * step + 42948. The file is
  // therefore ascending and free of duplicates without a sort, and the largest possible value,
  // 4294899999, still fits in 32 bits.
  const uint32_t step = 0xFFFFFFFFu / 100000;
  for (uint32_t i = 0; i < 100000; ++i) {
    records.push_back(Record(i * step + static_cast<uint32_t>(random() % step)));
  }
  Database db(DatabaseFile(records));
  for (const DatabaseEntry& record : records) {
    const Database::Hit hit = db.Lookup(record.checksum);
    ASSERT_TRUE(hit.found) << std::hex << record.checksum;
    ASSERT_EQ(hit.title, FullTitle("GAME " + std::to_string(record.checksum)));
    ASSERT_EQ(hit.type_code, "SNES");
  }
  // Misses read forward to the end of the file: a sample of them.
  for (size_t i = 0; i < records.size(); i += 997) {
    const uint32_t absent = records[i].checksum + 1;
    if (i + 1 < records.size() && records[i + 1].checksum == absent) continue;
    const Database::Hit hit = db.Lookup(absent);
    EXPECT_FALSE(hit.found);
    EXPECT_EQ(hit.title, "(untouched)");
    EXPECT_EQ(hit.type_code, "(untouched)");
  }
}

TEST(LookupChecksum, FindsEveryRecordOfClusteredFiles) {
  std::vector<std::vector<DatabaseEntry>> files(3);
  // Crowded at the top of the range, far from where the even spread puts them.
  for (uint32_t i = 0; i < 1000; ++i) files[0].push_back(Record(0xFFFFFC00u + i));
  // Crowded at the bottom, then a few stragglers high up.
  for (uint32_t i = 0; i < 990; ++i) files[1].push_back(Record(i * 3));
  for (uint32_t i = 0; i < 10; ++i) files[1].push_back(Record(0xF0000000u + i * 0x1000000u));
  // Runs of equal checksums, and both ends of the range.
  files[2].push_back(Record(0));
  // i / 50 gives 19 runs of 50 equal checksums and a last run of 48, each run 7 above the one
  // before.
  for (uint32_t i = 0; i < 998; ++i) files[2].push_back(Record(0x40000000u + (i / 50) * 7));
  files[2].push_back(Record(0xFFFFFFFFu));
  for (const auto& records : files) {
    Database db(DatabaseFile(records));
    ExpectEveryRecordFound(db, records);
  }
}

// The trailing piece case holds 2 * 35 + 34 = 104 bytes: the checksum 0xFFFFFFF8 is there in full,
// but its record is one byte short and must not be found. Likewise the 20-byte file begins with
// checksum 0, yet looking up 0 must miss.
TEST(LookupChecksum, SmallAndOddFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<uint32_t> present;
    std::vector<uint32_t> absent;
  } cases[] = {
      {"0 bytes", "", {}, {0, 1, 0x80000000u, 0xFFFFFFFFu}},
      {"one record",
       DatabaseFile({Record(0x80000000u)}),
       {0x80000000u},
       {0, 0x7FFFFFFFu, 0xFFFFFFFFu}},
      {"checksums 0 and 0xFFFFFFFF",
       DatabaseFile({Record(0), Record(0x1234), Record(0xFFFFFFFFu)}),
       {0, 0x1234, 0xFFFFFFFFu},
       {1, 0xFFFFFFFEu}},
      {"every checksum equal",
       DatabaseFile(std::vector<DatabaseEntry>(50, Record(0x80000000u))),
       {0x80000000u},
       {0x7FFFFFFFu, 0x80000001u}},
      // A trailing piece is no record, even when it begins like one.
      {"trailing piece",
       DatabaseFile({Record(5), Record(0xFFFFFFF0u)}) +
           DatabaseFile({Record(0xFFFFFFF8u)}).substr(0, 34),
       {5, 0xFFFFFFF0u},
       {0xFFFFFFF8u, 0xFFFFFFFFu}},
      {"only a trailing piece", DatabaseFile({Record(0)}).substr(0, 20), {}, {0}},
  };
  for (const Case& c : cases) {
    Database db(c.bytes);
    for (uint32_t checksum : c.present) {
      EXPECT_TRUE(db.Lookup(checksum).found) << c.what << " " << std::hex << checksum;
    }
    for (uint32_t checksum : c.absent) {
      EXPECT_FALSE(db.Lookup(checksum).found) << c.what << " " << std::hex << checksum;
    }
  }
}

TEST(LookupChecksum, UnsortedFileGivesNoErrors) {
  std::mt19937 random(5);
  std::vector<DatabaseEntry> records;
  for (int i = 0; i < 500; ++i) records.push_back(Record(random()));
  Database db(DatabaseFile(records));
  int found = 0;
  for (const DatabaseEntry& record : records) {
    const Database::Hit hit = db.Lookup(record.checksum);
    // Out of ascending order a miss is allowed; a hit must still bring the title that belongs to
    // the checksum.
    if (!hit.found) continue;
    ++found;
    EXPECT_EQ(hit.title, FullTitle("GAME " + std::to_string(record.checksum)));
  }
  // The forward scan still meets the records that lie after the probes.
  EXPECT_GT(found, 0);
}

// The file lost records after it was measured: the probes land past its end.
TEST(LookupChecksum, FileShorterThanMeasured) {
  const std::vector<DatabaseEntry> records = {Record(0x10), Record(0x20000000u),
                                              Record(0xFFFFFF00u)};
  // The file holds 105 bytes, but the lookup is told 3500; even so each record must be found.
  std::FILE* file = test::FileWith(DatabaseFile(records));
  FamilyCounts counts{};
  for (const DatabaseEntry& record : records) {
    std::string title, type_code;
    EXPECT_TRUE(
        LookupChecksum(file, 100 * kDatabaseRecordSize, record.checksum, title, type_code, counts))
        << std::hex << record.checksum;
  }
  std::fclose(file);
}

// The size claims ten records, so the null stream alone has to cause the miss.
TEST(LookupChecksum, NoDatabaseReadsNothing) {
  std::string title = "t", type_code = "c";
  FamilyCounts counts{};
  EXPECT_FALSE(LookupChecksum(nullptr, 350, 1, title, type_code, counts));
  EXPECT_EQ(title, "t");
  EXPECT_EQ(type_code, "c");
}

// A title ends at its first zero byte, but padding spaces stay. A type number without a code of
// its own is shown as a signed byte padded to four characters: 200 becomes 200 - 256 = -56.
TEST(LookupChecksum, TitleTypeCodeAndFamilyCounts) {
  std::string title_with_zero = "SHORT";
  title_with_zero += '\0';
  title_with_zero += "HIDDEN";
  const std::string full_title = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
  Database db(DatabaseFile({
      Record(0x10000000u, kAtari2600, "PITFALL"),
      Record(0x20000000u, kPcEngine, title_with_zero),
      Record(0x30000000u, kGameBoy, full_title),
      Record(0x40000000u, 99, "ODD"),
      Record(0x50000000u, 200, "ODDER"),
      Record(0x60000000u, kAtari2600, "ANOTHER"),
  }));
  struct Case {
    uint32_t checksum;
    std::string title;
    std::string type_code;
  } cases[] = {
      {0x10000000u, FullTitle("PITFALL"), "AT26"}, {0x20000000u, "SHORT", "PCE "},
      {0x30000000u, full_title, "GB  "},           {0x40000000u, FullTitle("ODD"), "99  "},
      {0x50000000u, FullTitle("ODDER"), "-56 "},   {0x60000000u, FullTitle("ANOTHER"), "AT26"},
  };
  for (const Case& c : cases) {
    const Database::Hit hit = db.Lookup(c.checksum);
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.title, c.title);
    EXPECT_EQ(hit.type_code, c.type_code);
  }
  // Comparing the whole set also shows that the hits on kGameBoy, 99 and 200 were not counted.
  FamilyCounts expected{};
  expected[kAtari2600] = 2;
  expected[kPcEngine] = 1;
  EXPECT_EQ(db.counts, expected);
}

}  // namespace
}  // namespace vorn

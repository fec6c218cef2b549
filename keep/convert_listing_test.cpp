/*
 * Runs ConvertListing on listing texts built in memory and compares the status, its message and
 * the database bytes with what the listing must give. ConvertOn is the path there and back: it
 * puts the text into a file, converts it and reads the output. Small tables fix the rules for
 * order, repeats, type codes and errors, while generated listings are held against a sorted map or
 * against the pass over the stream. The last test calls the conversion directly, since it has to
 * count the bytes read around that one call.
 */
#include "keep/convert_listing.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tests/support/generated_listings.h"
#include "tests/support/listing_fixtures.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::DatabaseFile;
using test::Entry;
using test::kSummaryBlock;

// Status and output are kept together because a failed conversion is judged by both: its message
// must match and its database must be empty.
struct Converted {
  Status result;
  std::string database;
};

// The conversion as vornkeep runs it on a listing it views whole, on
// `threads` threads; with threads 0, through the stream alone.
Converted ConvertOn(const std::string& listing, int threads) {
  std::FILE* in = test::FileWith(listing);
  std::FILE* out = std::tmpfile();
  // The conversion gets a pointer to this view, and the view points into `listing`, so both have
  // to live until the call returns.
  const std::string_view whole = listing;
  Converted converted{ConvertListing({.file = in, .name = "LIST.TXT"}, out,
                                     threads == 0 ? nullptr : &whole, threads),
                      ""};
  std::fclose(in);
  // ContentsAndClose also closes `out`, so the stream must not be used after this. The database
  // could not be filled in above, as the output is complete only when the conversion has returned.
  converted.database = test::ContentsAndClose(out);
  return converted;
}

// Stands for the pass over the stream, which the tests with several threads also take as their
// reference.
Converted Convert(const std::string& listing) { return ConvertOn(listing, 0); }

// A listing that must convert without a message. `records` holds checksum, console number and
// title in the order of the output, not in that of the listing.
struct ConversionCase {
  const char* name;
  std::string listing;
  std::vector<test::DatabaseEntry> records;
};

// Four characters exactly, the width at which type codes are compared; it gives console number 12
// in the expected records.
const std::string kSnes = "SNES";

TEST(ConvertListing, WritesOneRecordPerChecksumInChecksumOrder) {
  const std::string forty(40, 'x');
  // Where the numbers matter: 0x80000000 must follow 0x7FFFFFFF, though as a signed value it would
  // be negative and come first. "0x12G4" stops at the G and gives 0x12. In the last case 39
  // characters still pass, but the type is cut to "SSSS", which spells no number and gives 99, and
  // the title is cut to 30 characters.
  const std::vector<ConversionCase> cases = {
      {"sorted by checksum",
       Entry(kSnes, "THIRD", 0x30000000) + Entry(kSnes, "FIRST", 0x10000000) +
           Entry(kSnes, "SECOND", 0x20000000) + kSummaryBlock,
       {{0x10000000, 12, "FIRST"}, {0x20000000, 12, "SECOND"}, {0x30000000, 12, "THIRD"}}},
      {"the first entry of a checksum wins, title and type",
       Entry("GB  ", "EARLY", 0x50) + Entry(kSnes, "OTHER", 0x40) + Entry(kSnes, "LATE", 0x50) +
           Entry("N64 ", "LATER", 0x50) + kSummaryBlock,
       {{0x40, 12, "OTHER"}, {0x50, 9, "EARLY"}}},
      {"checksums compared unsigned",
       Entry(kSnes, "HIGH", 0x80000000) + Entry(kSnes, "LOW", 0x7FFFFFFF),
       {{0x7FFFFFFF, 12, "LOW"}, {0x80000000, 12, "HIGH"}}},
      {"0 and 0xFFFFFFFF give no record",
       Entry(kSnes, "ZERO", 0) + Entry(kSnes, "KEPT", 7) + Entry(kSnes, "ONES", 0xFFFFFFFF) +
           kSummaryBlock,
       {{7, 12, "KEPT"}}},
      {"a dropped checksum does not shadow a later entry",
       Entry(kSnes, "ZERO", "Checksum=0x00000000") + Entry(kSnes, "ALSO", "Checksum=0x0") +
           kSummaryBlock,
       {}},
      {"lower-case hexadecimal",
       Entry(kSnes, "LOWER", "Checksum=0xabcdef01"),
       {{0xABCDEF01, 12, "LOWER"}}},
      {"without the 0x", Entry(kSnes, "BARE", "Checksum=1234ABCD"), {{0x1234ABCD, 12, "BARE"}}},
      {"digits end at the first other character",
       Entry(kSnes, "SHORT", "Checksum=0x12G4"),
       {{0x12, 12, "SHORT"}}},
      {"entries without a summary block",
       Entry(kSnes, "ONE", 2) + Entry(kSnes, "TWO", 1),
       {{1, 12, "TWO"}, {2, 12, "ONE"}}},
      {"screen line ends",
       Entry(kSnes, "ONE", test::ChecksumField(2), "\n") +
           Entry(kSnes, "TWO", test::ChecksumField(1), "\n") + "\nExamined 2 files\n",
       {{1, 12, "TWO"}, {2, 12, "ONE"}}},
      {"a listing cut in the middle of an entry keeps the entries before it",
       Entry(kSnes, "WHOLE", 9) + Entry(kSnes, "CUT", 8).substr(0, 100),
       {{9, 12, "WHOLE"}}},
      {"a last line without its line end still counts",
       Entry(kSnes, "ONE", 2) +
           Entry(kSnes, "LAST", 1).substr(0, Entry(kSnes, "LAST", 1).size() - 2),
       {{1, 12, "LAST"}, {2, 12, "ONE"}}},
      {"the title is the 30 bytes of the title column, brackets and all",
       Entry(kSnes, "A]B [C] 30 CHARACTERS LONG...", 3) + kSummaryBlock,
       {{3, 12, "A]B [C] 30 CHARACTERS LONG..."}}},
      {"fields of 39 characters are accepted",
       "GAME.SMC  [" + std::string(39, 'S') + "/32] [" + std::string(39, 'T') + "]\r\n[M] [F]   [" +
           test::ChecksumField(4) + std::string(20, ' ') + "]\r\n",
       {{4, 99, std::string(30, 'T')}}},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Converted converted = Convert(c.listing);
    EXPECT_TRUE(converted.result.ok());
    EXPECT_EQ(converted.result.message(), "");
    // Compares the whole file, so a surplus record, a wrong order or a wrong title byte fails as
    // well as a missing record.
    EXPECT_EQ(converted.database, DatabaseFile(c.records));
  }
}

TEST(ConvertListing, TypeCodesGiveConsoleNumbers) {
  // Some values traced: " \t7x" skips the space and the tab and stops at the x, giving 7; "-1  "
  // gives -1, which is 255 as an unsigned byte; "SNESX" is cut to "SNES" and gives 12, while "GB"
  // lacks the two spaces of its code and gives 99.
  const std::vector<std::pair<std::string, uint8_t>> types = {
      {"AT26", 1},
      {"AT52", 2},
      {"COLC", 3},
      {"GG  ", 4},
      {"LYNX", 5},
      {"NES ", 6},
      {"SMS ", 7},
      {"PCE ", 8},
      {"GB  ", 9},
      {"N64 ", 10},
      {"SGEN", 11},
      {"SNES", 12},
      // Any other field gives the number it spells, 0 or none giving 99.
      {"UNKN", 99},
      {"13  ", 13},
      {" \t7x", 7},
      {"-1  ", 255},
      {"+4  ", 4},
      {"0   ", 99},
      // Codes are compared exactly, after the cut to four characters.
      {"snes", 99},
      {"GB", 99},
      {"SNESX", 12},
      {"N64", 99},
  };
  std::string listing;
  std::vector<test::DatabaseEntry> expected;
  // Raised before each entry, so the first one gets 0x101. Distinct, rising checksums keep any
  // entry from being dropped as a repeat and let `expected` stay in listing order.
  uint32_t checksum = 0x100;
  for (const auto& [code, number] : types) {
    listing += Entry(code, code, ++checksum);
    // The code doubles as the title, so a record that differs can be traced to its row in the
    // table.
    expected.push_back({checksum, number, code});
  }
  Converted converted = Convert(listing + kSummaryBlock);
  EXPECT_TRUE(converted.result.ok());
  EXPECT_EQ(converted.database, DatabaseFile(expected));
}

TEST(ConvertListing, ErrorsLeaveTheDatabaseEmpty) {
  // Stands before the fault in many of the cases: an entry that was already accepted must not
  // reach the output once a later one fails.
  const std::string good = Entry(kSnes, "GOOD", 5);
  const std::string no_checksums = "You must use an input file that has checksum values in it\n";
  const std::string not_two_line = "You must use a 2-line cart listing for database conversion\n";
  // Up to and including the first line feed, so what follows starts on a line of its own, where
  // the entry's second line should have been.
  const std::string first_line_only = good.substr(0, good.find('\n') + 1);
  // The name in this message is the one ConvertOn gives its input.
  const std::string no_entries = "No listing entries in LIST.TXT\n";
  // The fields of 40 characters are one longer than the 39 accepted above. A third field without a
  // checksum is repeated in the message at a width of 30: the 10 characters of "SUPER GAME" and 20
  // spaces, or 30 spaces when it is empty.
  const struct {
    const char* name;
    std::string listing;
    std::string message;
  } cases[] = {
      {"a type field of 40 characters",
       good + "GAME.SMC  [" + std::string(40, 'S') + "/32] [T]\r\n", "Invalid input file\n"},
      {"a title of 40 characters", good + "GAME.SMC  [SNES/32] [" + std::string(40, 'T') + "]\r\n",
       "Invalid input file\n"},
      {"a third field of 40 characters",
       good + "GAME.SMC  [SNES/32] [T]\r\n[M] [F]   [Checksum=0x00000001" + std::string(21, ' ') +
           "]\r\n",
       "Invalid input file\n"},
      {"a one-line listing", first_line_only + first_line_only + kSummaryBlock, not_two_line},
      {"a two-line entry followed by a one-line one", good + first_line_only + kSummaryBlock,
       not_two_line},
      {"a listing that ends after a first line", good + first_line_only, not_two_line},
      {"a database title in the third field",
       good + Entry(kSnes, "NAMED", "SUPER GAME") + kSummaryBlock,
       "SUPER GAME" + std::string(20, ' ') + "\n" + no_checksums},
      {"an empty third field", Entry(kSnes, "BLANK", "") + good,
       std::string(30, ' ') + "\n" + no_checksums},
      // A file without one whole entry is no listing.
      {"an empty file", "", no_entries},
      {"the summary block alone", kSummaryBlock.substr(2), no_entries},
      {"a database", DatabaseFile({{1, 12, "GAME"}, {2, 9, "OTHER"}}), no_entries},
      {"a comparison file", test::ComparisonFile("LIST.TXT", {{0, 100, 1}}), no_entries},
      {"an entry cut before its second line ends", good.substr(0, good.size() - 40), no_entries},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Converted converted = Convert(c.listing);
    EXPECT_FALSE(converted.result.ok());
    EXPECT_EQ(converted.result.message(), c.message);
    EXPECT_EQ(converted.database, "");
  }
}

// Many entries in random order with repeated checksums, against a plain
// reference: insertion into a sorted map that keeps the first of each
// checksum. Enough entries that the titles are fetched back in several sweeps.
TEST(ConvertListing, ManyEntriesMatchInsertionIntoASortedList) {
  // With a fixed seed the generator gives the same listing on each run, so a failure can be
  // repeated.
  std::mt19937 random(20261222);
  std::string listing;
  std::map<uint32_t, test::DatabaseEntry> reference;
  // 150000 entries share 120000 possible checksums, so at least 30000 of them are repeats or zeros
  // that must give no record.
  for (int i = 0; i < 150000; ++i) {
    uint32_t checksum = random() % 120000;  // repeats, and now and then a 0
    std::string title = "GAME " + std::to_string(i);
    listing += Entry(kSnes, title, checksum);
    // emplace leaves an existing key alone, which is the rule that the first entry wins. Checksum
    // 0 is left out because the conversion gives no record for it.
    if (checksum != 0) reference.emplace(checksum, test::DatabaseEntry{checksum, 12, title});
  }
  std::vector<test::DatabaseEntry> expected;
  // The map runs through its unsigned keys in ascending order, which is the record order of the
  // database.
  for (const auto& entry : reference) expected.push_back(entry.second);
  Converted converted = Convert(listing + kSummaryBlock);
  EXPECT_TRUE(converted.result.ok());
  ASSERT_EQ(converted.database.size(), expected.size() * kDatabaseRecordSize);
  // Compared as a plain truth value: EXPECT_EQ would print both databases on a failure, and they
  // run to megabytes.
  EXPECT_TRUE(converted.database == DatabaseFile(expected));
}

// Read in parts, sorted in shares and written in pieces, a listing gives the
// database of the one pass over its stream on every number of threads: the
// first entry of each checksum wins across the parts.
TEST(ConvertListing, SameDatabaseOnEveryNumberOfThreads) {
  std::mt19937 random(41);
  // Both switches off leave listings the conversion accepts: one-line entries and titles in the
  // third field are errors.
  const test::GeneratedListingShape shape = {.one_line_entries = false,
                                             .titles_in_third_field = false};
  test::GeneratedListingShape cut = shape;
  cut.cut_at_end = true;
  test::GeneratedListingShape no_summary = shape;
  no_summary.summary = false;
  // The generator is shared, and a braced list is evaluated from left to right, so changing one
  // listing also changes those after it.
  const std::string listings[] = {
      test::GeneratedListing(random, 40000, shape),
      test::GeneratedListing(random, 3000, cut),
      test::GeneratedListing(random, 7, no_summary),
      "",
  };
  for (const std::string& listing : listings) {
    const Converted once = ConvertOn(listing, 0);
    // A listing without entries is refused, on every number of threads alike.
    ASSERT_EQ(once.result.ok(), !listing.empty()) << once.result.message();
    // The counts include one thread, which still goes through the view, and an odd number. For the
    // smallest listings, 8 and 16 threads leave little or nothing for some of them.
    for (int threads : {1, 2, 3, 8, 16}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(listing.size()) +
                   " bytes");
      const Converted converted = ConvertOn(listing, threads);
      EXPECT_EQ(converted.result.ok(), once.result.ok());
      EXPECT_EQ(converted.result.message(), once.result.message());
      EXPECT_TRUE(converted.database == once.database);
    }
  }
}

// Of faults in several parts of the listing, the first one in it fails the
// conversion, on every number of threads; one past the summary's empty line
// counts for nothing.
TEST(ConvertListing, TheFirstFaultOnEveryNumberOfThreads) {
  std::mt19937 random(43);
  // Made without a summary block, because the text is joined to itself and to faults below, and
  // whatever follows a summary's empty line is not read as entries.
  const std::string entries = test::GeneratedListing(
      random, 800, {.one_line_entries = false, .titles_in_third_field = false, .summary = false});
  const std::string good = Entry(kSnes, "GOOD", 5);
  const std::string one_line = good.substr(0, good.find('\n') + 1);
  const std::string named = Entry(kSnes, "NAMED", "SUPER GAME");
  const std::string too_long = "GAME.SMC  [SNES/32] [" + std::string(40, 'T') + "]\r\n";
  const std::string not_two_line = "You must use a 2-line cart listing for database conversion\n";
  const std::string no_checksums = "SUPER GAME" + std::string(20, ' ') +
                                   "\nYou must use an input file that has checksum values in it\n";
  // The message must be that of the fault standing first in the text. In the first case the
  // one-line entry precedes the titled one, so the two-line message wins; in the second the titled
  // entry precedes the overlong title. In the last case both faults follow the summary, so the
  // conversion succeeds with an empty message.
  const struct {
    std::string listing;
    std::string message;
  } cases[] = {
      {entries + one_line + entries + named + entries, not_two_line},
      {entries + named + entries + too_long + entries, no_checksums},
      {entries + too_long + entries + one_line + entries, "Invalid input file\n"},
      {entries + entries + entries + named, no_checksums},
      {entries + kSummaryBlock + named + too_long + entries, ""},
  };
  for (const auto& c : cases) {
    const Converted once = ConvertOn(c.listing, 0);
    // The reference is checked against the table too; otherwise one wrong answer shared by both
    // ways of reading would pass.
    EXPECT_EQ(once.result.message(), c.message);
    for (int threads : {1, 2, 3, 8, 16}) {
      SCOPED_TRACE(threads);
      const Converted converted = ConvertOn(c.listing, threads);
      EXPECT_EQ(converted.result.message(), c.message);
      EXPECT_TRUE(converted.database == once.database);
      // The last case succeeds and has records, so only the failing ones may be required to leave
      // nothing behind.
      if (!c.message.empty()) {
        EXPECT_EQ(converted.database, "");
      }
    }
  }
}

// Without a view of the listing, each title is read by one positioned read of
// its 30 bytes: the listing is read once in order and a little of it again.
TEST(ConvertListing, AListingIsReadTwiceAtMost) {
  if (test::BytesReadSoFar() < 0) GTEST_SKIP() << "the system does not count the bytes read";
  std::mt19937 random(29);
  std::string listing;
  for (int i = 0; i < 150000; ++i) {
    // Checksums spread over the 32-bit range hardly ever repeat, so nearly all the titles are
    // needed for the output and have to be fetched.
    listing += Entry("SNES", "GAME " + std::to_string(i), static_cast<uint32_t>(1 + random()));
  }
  std::FILE* in = test::FileWith(listing + kSummaryBlock);
  std::FILE* out = std::tmpfile();
  // Taken after the input file was filled, and read again before the output is fetched back, so
  // that the difference covers the conversion alone.
  const long long before = test::BytesReadSoFar();
  Status result = ConvertListing({.file = in, .name = "LIST.TXT"}, out);
  const long long read = test::BytesReadSoFar() - before;
  std::fclose(in);
  EXPECT_TRUE(result.ok());
  // A conversion that wrote nothing would meet the limit on reading easily, so some output is
  // required too.
  EXPECT_GT(test::ContentsAndClose(out).size(), 0u);
  // The listing's size leaves out the summary block, which makes the limit slightly tighter than
  // twice the file.
  EXPECT_LE(read, 2 * static_cast<long long>(listing.size())) << read;
}

}  // namespace
}  // namespace vorn

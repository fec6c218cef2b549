/*
 * Pins down how ListingEntryReader splits a listing into entries. ReadAll calls ReadListingEntry
 * until it gives kNoMore or kFieldTooLong and turns each entry into text with Describe, so that
 * whole readings compare as lists of strings. Hand-written listings fix the expected fields and
 * offsets; random ones check that streams read in blocks of many sizes, and a view begun part way,
 * agree with one pass over the whole view. The last test tells a failed stream from an ended one.
 */
#include "refdata/listing_entry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/support/described_entries.h"
#include "tests/support/listing_fixtures.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::Describe;
using test::FirstLine;
using test::TwoLineEntry;

// With this set a file name of 21 bytes comes back as its first 14, and a third field is passed
// over without being taken.
constexpr ListingEntryFields kSortFields = {
    .file_name = true, .file_name_kept = 14, .third_field = false};
// The file name is not asked for, so the cases with this set expect it empty, "<>".
constexpr ListingEntryFields kConversionFields = {.third_field = true};

// Every entry the reader gives, then "too long" when it stopped at a field.
std::vector<std::string> ReadAll(ListingBytes bytes, const ListingEntryFields& fields) {
  ListingEntryReader reader(std::move(bytes), fields);
  std::vector<std::string> read;
  ListingEntry entry;
  for (;;) {
    const EntryRead result = ReadListingEntry(reader, entry);
    if (result == EntryRead::kNoMore) break;
    if (result == EntryRead::kFieldTooLong) {
      read.push_back("too long");
      // A field too long ends the reading for good: the reader must not go on inside or after it.
      EXPECT_EQ(ReadListingEntry(reader, entry), EntryRead::kNoMore);
      break;
    }
    read.push_back(Describe(entry));
  }
  return read;
}

std::vector<std::string> ReadView(std::string_view listing, const ListingEntryFields& fields) {
  return ReadAll(ListingBytes::OfView(listing), fields);
}

TEST(ListingEntryReader, FindsTheFieldsByTheirMarks) {
  // After 16 bytes of first line and 22 up to the third field's "]", these 26 blanks put the end
  // at 64 with no line feed reached.
  const std::string pad(26, ' ');
  struct Case {
    const char* what;
    std::string listing;
    ListingEntryFields fields;
    // As Describe shows them: the first byte and the one past the last, file name, type, the
    // title's offset after "@", the title, "2" for a second line, the third field if taken, and
    // "cut" when the listing ended inside the entry. "A.SMC [SNES/1] [ONE]\r\n" has 22 bytes and
    // its title at 16, hence "0-22 <> <SNES> @16 <ONE>".
    std::vector<std::string> entries;
  };
  // The field limit is tried on both sides: 39 bytes pass, 40 do not, closed or not. A third field
  // of 50 bytes passes under kSortFields, which does not take it.
  const Case cases[] = {
      {"an empty listing", "", kSortFields, {}},
      {"one-line and two-line entries, the summary ends them",
       "A.SMC [SNES/1] [ONE]\r\nB [GB  /2] [TWO]\r\n[M] [F] [Checksum=0x1]\r\n\r\nExamined\r\n",
       kConversionFields,
       {"0-22 <> <SNES> @16 <ONE>", "22-64 <> <GB  > @34 <TWO> 2 <Checksum=0x1>"}},
      {"the file-name field runs to the first space, its start kept",
       "ABCDEFGHIJKLMNOPQ.SMC [SNES/1] [X]\r\nB\r\n",
       kSortFields,
       {"0-36 <ABCDEFGHIJKLMN> <SNES> @32 <X>", "36-39 <B\r\n> <> @0 <> cut"}},
      {"without the file-name field, only the first byte is passed over",
       "N[SNES/1] [TITLE]\r\n",
       kConversionFields,
       {"0-19 <> <SNES> @11 <TITLE>"}},
      {"with it, a bracket before the first space is the file name's",
       "N[SNES/1] [TITLE]\r\n",
       kSortFields,
       {"0-19 <N[SNES/1]> <TITLE]\r\n> @0 <> cut"}},
      {"the third field is read only when wanted",
       "A [SNES/1] [T]\r\n[M] [F] [" + std::string(50, '3') + "]\r\n",
       kSortFields,
       {"0-78 <A> <SNES> @12 <T> 2"}},
      {"a field of 39 bytes",
       "A [SNES/1] [" + std::string(39, 'T') + "]\n",
       kSortFields,
       {"0-53 <A> <SNES> @12 <" + std::string(39, 'T') + ">"}},
      {"a field of 40 bytes",
       "A [SNES/1] [" + std::string(40, 'T') + "]\n",
       kSortFields,
       {"too long"}},
      {"a field that runs on to the end",
       "A [SNES/1] [" + std::string(40, 'T'),
       kSortFields,
       {"too long"}},
      {"a third field of 40 bytes",
       "A [SNES/1] [T]\r\n[M] [F] [" + std::string(40, '3') + "]\r\n",
       kConversionFields,
       {"too long"}},
      {"the listing ends in the first line",
       "A [SNES/1] [T]\r\nB [GB  /1] [U]",
       kConversionFields,
       {"0-16 <> <SNES> @12 <T>", "16-30 <> <GB  > @28 <U> cut"}},
      {"the listing ends after the third field, before the line end",
       "A [SNES/1] [T]\r\n[M] [F] [Checksum=0x2]" + pad,
       kConversionFields,
       {"0-64 <> <SNES> @12 <T> 2 <Checksum=0x2> cut"}},
      {"the listing ends before the third field",
       "A [SNES/1] [T]\r\n[M] [F",
       kConversionFields,
       {"0-22 <> <SNES> @12 <T> 2 cut"}},
      {"a last line without its carriage return",
       "A [SNES/1] [T]\n[M] [F] [3]\n",
       kConversionFields,
       {"0-27 <> <SNES> @12 <T> 2 <3>"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadView(c.listing, c.fields), c.entries) << c.what;
  }
}

std::string RandomListing(std::mt19937& random) {
  std::string listing;
  const char* types[] = {"SNES", "GB", "UNKN", "SGEN", "N64", "12"};
  for (int i = 0; i < 60; ++i) {
    std::string title(random() % 31, static_cast<char>('A' + random() % 26));
    // Up to 22 bytes long, so that some names exceed the 14 bytes kept.
    std::string file_name = "F";
    file_name.append(std::to_string(i)).append(random() % 20, 'n');
    const char* type = types[random() % 6];
    listing += random() % 3 == 0 ? FirstLine(file_name, type, title)
                                 : TwoLineEntry(file_name, type, title,
                                                random() % 2 ? "Checksum=0x0000ABCD" : title);
  }
  return listing;
}

// A stream read in blocks of any size gives the entries of the view, fields
// split across blocks included, and so does a view that begins at an entry.
TEST(ListingEntryReader, SameEntriesWhateverTheBlocks) {
  std::mt19937 random(11);
  for (const std::string& listing :
       {RandomListing(random) + test::kSummaryBlock, RandomListing(random),
        RandomListing(random).substr(0, 5000)}) {
    for (const ListingEntryFields& fields : {kSortFields, kConversionFields}) {
      const std::vector<std::string> whole = ReadView(listing, fields);
      // The 20 reads and `whole.begin() + 20` below need at least that many entries.
      ASSERT_GE(whole.size(), 30u);
      // Blocks of 1 byte split whatever can be split; 40 and 41 lie just past the 39-byte field
      // limit.
      for (std::size_t block : {1, 2, 3, 7, 40, 41, 200, 1 << 20}) {
        std::FILE* file = test::FileWith(listing);
        EXPECT_EQ(ReadAll(ListingBytes::OfStream(file, block), fields), whole) << block;
        std::fclose(file);
      }
      ListingEntryReader reader(ListingBytes::OfView(listing), fields);
      ListingEntry entry;
      for (std::size_t k = 0; k < 20; ++k)
        ASSERT_EQ(ReadListingEntry(reader, entry), EntryRead::kEntry);
      std::vector<std::string> rest(whole.begin() + 20, whole.end());
      // `entry.end` serves twice: it cuts the view at the 21st entry and tells where that view
      // begins, so offsets still count from the start of the whole listing and match `rest`.
      EXPECT_EQ(
          ReadAll(ListingBytes::OfView(std::string_view(listing).substr(entry.end), entry.end),
                  fields),
          rest);
    }
  }
}

// A read error ends the bytes and is told apart from their end: a stream on
// a folder opens, but every read of it fails.
TEST(ListingEntryReader, AReadErrorIsNoEnd) {
  test::TempDir dir;
  std::FILE* folder = std::fopen(dir.path().c_str(), "r");
  ASSERT_NE(folder, nullptr);
  ListingEntryReader reader(ListingBytes::OfStream(folder), kSortFields);
  ListingEntry entry;
  EXPECT_EQ(ReadListingEntry(reader, entry), EntryRead::kNoMore);
  // kNoMore alone would look like an empty listing; `failed` shows that the bytes stopped on an
  // error.
  EXPECT_TRUE(reader.bytes.failed);
  std::fclose(folder);

  std::FILE* file = test::FileWith("A [SNES/1] [T]\r\n");
  ListingEntryReader good(ListingBytes::OfStream(file), kSortFields);
  EXPECT_EQ(ReadListingEntry(good, entry), EntryRead::kEntry);
  EXPECT_EQ(ReadListingEntry(good, entry), EntryRead::kNoMore);
  EXPECT_FALSE(good.bytes.failed);
  std::fclose(file);
}

}  // namespace
}  // namespace vorn

/*
 * Checks the join and the show of databases on small hand-made files, on files of megabytes and on
 * an input that cannot be read. Join and Show put byte strings into files, run the operation,
 * expect it to succeed and give back what it wrote. The tests then compare bytes, since both
 * operations must pass records on unchanged. Only the last test calls the operations directly,
 * because it needs their failure messages.
 */
#include <gtest/gtest.h>

#include "keep/convert_listing.h"
#include "keep/join_databases.h"
#include "keep/show_database.h"
#include "tests/support/listing_fixtures.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::DatabaseFile;
using test::DatabaseRecordBytes;

// Success is expected in here, so a failing join is reported even where the joined bytes happen to
// match.
std::string Join(const std::string& first, const std::string& second) {
  std::FILE* a = test::FileWith(first);
  std::FILE* b = test::FileWith(second);
  std::FILE* out = std::tmpfile();
  EXPECT_TRUE(JoinDatabases({.file = a, .number = 1, .name = "A.DB"},
                            {.file = b, .number = 2, .name = "B.DB"}, out)
                  .ok());
  std::fclose(a);
  std::fclose(b);
  return test::ContentsAndClose(out);
}

// Records with these checksums, titled by the file they come from.
std::string Numbered(const std::string& title, std::vector<uint32_t> checksums) {
  std::string bytes;
  // The title is the only part that tells the files apart, so it shows which input a record with a
  // shared checksum was taken from.
  for (uint32_t checksum : checksums) bytes += DatabaseRecordBytes(checksum, 12, title);
  return bytes;
}

TEST(JoinDatabases, MergesByChecksumKeepingTheFirstInputsRecord) {
  const std::string a = Numbered("A", {1, 5, 9});
  const std::string b = Numbered("B", {2, 5, 10});
  // The unsorted case shows the plain rule at work: 5 and then 2 are below the waiting 9, so both
  // of B's records go first, and then A's 9 and 1 follow as they stand. In the last case 35 + 20
  // bytes of B are its record 2 and a piece of its 5, so the piece is dropped and 5 comes from A
  // alone.
  const struct {
    const char* name;
    std::string first, second, joined;
  } cases[] = {
      {"interleaved, 5 in both", a, b,
       DatabaseRecordBytes(1, 12, "A") + DatabaseRecordBytes(2, 12, "B") +
           DatabaseRecordBytes(5, 12, "A") + DatabaseRecordBytes(9, 12, "A") +
           DatabaseRecordBytes(10, 12, "B")},
      {"empty second input", a, "", a},
      {"empty first input", "", a, a},
      {"both empty", "", "", ""},
      {"checksums compared unsigned", Numbered("A", {0x80000000}), Numbered("B", {0x7FFFFFFF}),
       Numbered("B", {0x7FFFFFFF}) + Numbered("A", {0x80000000})},
      {"repeats inside one input both pass", Numbered("A", {3, 3}), Numbered("B", {2, 4}),
       Numbered("B", {2}) + Numbered("A", {3, 3}) + Numbered("B", {4})},
      {"unsorted inputs follow the merge rule", Numbered("A", {9, 1}), Numbered("B", {5, 2}),
       Numbered("B", {5, 2}) + Numbered("A", {9, 1})},
      {"a trailing piece is not a record", a + "\x01\x02\x03", b.substr(0, 35 + 20),
       DatabaseRecordBytes(1, 12, "A") + DatabaseRecordBytes(2, 12, "B") +
           DatabaseRecordBytes(5, 12, "A") + DatabaseRecordBytes(9, 12, "A")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Join(c.first, c.second), c.joined);
  }
}

struct Shown {
  std::string text;
  std::string extracted;
};

// A filter of 0 shows all types. The extraction file is passed each time, so the text and the
// copied records come from one and the same run.
Shown Show(const std::string& database, int type_filter) {
  std::FILE* in = test::FileWith(database);
  std::FILE* text = std::tmpfile();
  std::FILE* extraction = std::tmpfile();
  EXPECT_TRUE(ShowDatabase({.file = in, .name = "A.DB"}, text, type_filter, extraction).ok());
  std::fclose(in);
  return Shown{test::ContentsAndClose(text), test::ContentsAndClose(extraction)};
}

TEST(ShowDatabase, PrintsTitleTypeCharacterAndChecksum) {
  std::string database;
  std::string expected;
  // The characters with the codes 49 to 60, that is the type plus 48: type 10 gives 58, the colon,
  // and type 12 gives 60, "<".
  const char type_characters[] = "123456789:;<";
  for (int type = 1; type <= 12; ++type) {
    database += DatabaseRecordBytes(0x00ABCDE0u + static_cast<uint32_t>(type),
                                    static_cast<uint8_t>(type), "GAME " + std::to_string(type));
    // The checksum is 0x00ABCDE0 plus the type, so its last digit is the type in hexadecimal, "C"
    // for 12.
    expected += test::Padded("GAME " + std::to_string(type), 30) + "|" + type_characters[type - 1] +
                "|0x00ABCDE" + "0123456789ABC"[type] + "|\n";
  }
  database += DatabaseRecordBytes(0xFEDCBA98, 99, "UNKNOWN GAME");
  // 99 + 48 is 147, the byte 0x93, which goes into the text as one raw byte.
  expected += test::Padded("UNKNOWN GAME", 30) + "|\x93|0xFEDCBA98|\n";
  // A title of 30 characters has no terminator; a zero byte ends one early.
  database += DatabaseRecordBytes(1, 12, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  expected += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123|<|0x00000001|\n";
  // The length 10 is given because a string made from the literal alone would end at the zero byte
  // and lose "HIDDEN".
  database += DatabaseRecordBytes(2, 12, std::string("CUT\0HIDDEN", 10));
  expected += test::Padded("CUT", 30) + "|<|0x00000002|\n";
  // Control bytes cannot break the line or reach the terminal.
  database += DatabaseRecordBytes(3, 12, "LINE\nEND\x1b[2J\x7f");
  expected += test::Padded("LINE?END?[2J?", 30) + "|<|0x00000003|\n";

  // The two extra bytes are shorter than a record, so neither the text nor the extraction may show
  // a trace of them.
  Shown shown = Show(database + "\x01\x02", 0);
  EXPECT_EQ(shown.text, expected);
  // The question marks belong to the text only: the extracted records keep their control bytes and
  // what follows the zero byte.
  EXPECT_EQ(shown.extracted, database);
}

TEST(ShowDatabase, ControlBytesShowAsQuestionMarksWhereverTheyStand) {
  for (char control : {'\x01', '\x1f', '\x7f'}) {
    // The title is tested in words of eight bytes at offsets 0, 8, 16 and 22, the last two
    // overlapping at bytes 22 and 23. Trying all 30 positions covers each byte of each word and
    // the overlap.
    for (size_t position = 0; position < 30; ++position) {
      std::string title(30, 'A');
      title[position] = control;
      std::string shown = title;
      shown[position] = '?';
      EXPECT_EQ(Show(DatabaseRecordBytes(1, 12, title), 0).text, shown + "|<|0x00000001|\n")
          << "byte " << int(control) << " at " << position;
    }
  }
  // Neighbours of the control bytes show as they are.
  EXPECT_EQ(Show(DatabaseRecordBytes(1, 12, " \x7e\x80\xff"), 0).text,
            test::Padded(" \x7e\x80\xff", 30) + "|<|0x00000001|\n");
}

TEST(ShowDatabase, FilterShowsAndExtractsOneConsoleTypeInFileOrder) {
  const std::string snes_b = DatabaseRecordBytes(9, 12, "SNES B");
  const std::string snes_a = DatabaseRecordBytes(3, 12, "SNES A");
  const std::string genesis = DatabaseRecordBytes(5, 11, "GENESIS");
  const std::string unknown = DatabaseRecordBytes(7, 99, "UNKNOWN");
  // Checksum 9 stands before 3, so a show that sorted its records would fail the comparisons
  // below.
  const std::string database = snes_b + genesis + unknown + snes_a;

  Shown snes = Show(database, 12);
  EXPECT_EQ(snes.text, test::Padded("SNES B", 30) + "|<|0x00000009|\n" +
                           test::Padded("SNES A", 30) + "|<|0x00000003|\n");
  EXPECT_EQ(snes.extracted, snes_b + snes_a);

  EXPECT_EQ(Show(database, 11).extracted, genesis);
  // A type without records gives empty text, and Show still expects success.
  EXPECT_EQ(Show(database, 1).text, "");
  EXPECT_EQ(Show(database, 0).extracted, database);  // 99 only without a filter
  EXPECT_EQ(Show("", 0).text, "");
}

// Databases of many read blocks: records straddle every block end (35 does
// not divide a block), and none of them may be lost, shown twice or cut.
TEST(JoinAndShow, DatabasesLargerThanTheReadBlock) {
  constexpr uint32_t kRecords = 60000;  // 2.1 MB, several blocks of any usual size
  std::string odd;
  std::string even;
  std::string all;
  std::string expected_text;
  for (uint32_t i = 0; i < kRecords; ++i) {
    const std::string title = "GAME " + std::to_string(i);
    // Types run from 1 to 12 in turn, so type 12 falls on i = 11, 23 and so on, 5000 records in
    // all.
    const uint8_t type = static_cast<uint8_t>(1 + i % 12);
    const std::string record = DatabaseRecordBytes(i, type, title);
    (i % 2 ? odd : even) += record;
    all += record;
    if (type == 12) {
      expected_text += test::Padded(title, 30) + "|<|0x" + [&] {
        // Eight digits and the terminating zero.
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(i));
        return std::string(digits);
      }() + "|\n";
    }
  }
  // The checksums start at 0, which the join keeps like any other value, unlike the conversion of
  // a listing.
  EXPECT_TRUE(Join(even, odd) == all);
  EXPECT_TRUE(Join(odd, even) == all);
  // Joined with itself, a file meets an equal checksum at each step and must come out once, not
  // doubled.
  EXPECT_TRUE(Join(all, all) == all);

  Shown every = Show(all, 0);
  EXPECT_EQ(every.text.size(), size_t{kRecords} * kShownLineSize);
  EXPECT_TRUE(every.extracted == all);
  Shown snes = Show(all, 12);
  EXPECT_TRUE(snes.text == expected_text);
  // 60000 / 12 = 5000 records of 35 bytes, 175000 bytes.
  EXPECT_EQ(snes.extracted.size(), size_t{kRecords / 12} * kDatabaseRecordSize);
}

// A read error is no end of the input: each operation fails with the message
// that names the input (a stream on a folder opens, but every read fails).
TEST(KeepOperations, AnInputThatCannotBeReadIsNamed) {
  test::TempDir dir;
  std::FILE* folder = std::fopen(dir.path().c_str(), "r");
  // Where a folder cannot be opened as a stream, the rest has nothing to test, so the test stops
  // here.
  ASSERT_NE(folder, nullptr);
  std::FILE* good = test::FileWith(DatabaseRecordBytes(1, 12, "A"));
  std::FILE* out = std::tmpfile();
  // The escape byte in the name must come out as "?" in the messages below.
  const KeepInput unreadable_first{.file = folder, .number = 1, .name = "A\x1b.DB"};
  const KeepInput unreadable_second{.file = folder, .number = 2, .name = "B.DB"};
  const KeepInput readable{.file = good, .number = 2, .name = "B.DB"};
  EXPECT_EQ(JoinDatabases(unreadable_first, readable, out).message(),
            "Could not read input file 1: A?.DB\n");
  // The join above may have read this file, so it goes back to its start.
  std::rewind(good);
  EXPECT_EQ(
      JoinDatabases({.file = good, .number = 1, .name = "A.DB"}, unreadable_second, out).message(),
      "Could not read input file 2: B.DB\n");
  EXPECT_EQ(ShowDatabase(unreadable_first, out, 0, nullptr).message(),
            "Could not read input file 1: A?.DB\n");
  // A listing that cannot be read must give the read failure, not the message that it has no
  // entries.
  EXPECT_EQ(ConvertListing(unreadable_first, out).message(),
            "Could not read input file 1: A?.DB\n");
  std::fclose(out);
  std::fclose(good);
  std::fclose(folder);
}

}  // namespace
}  // namespace vorn

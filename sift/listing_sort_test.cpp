#include "sift/listing_sort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "sift/sort_order.h"
#include "tests/support/generated_listings.h"
#include "tests/support/listing_fixtures.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::FirstLine;
using test::TwoLineEntry;

struct Sorted {
  Status result;
  std::string output;
  std::string duplicates;
};

// Threads for a sort through a stream of the listing, not a view of it.
constexpr int kStream = -1;

// A sort as the program runs it on a file it views whole, on `threads`
// threads (0: as many as its size is worth), or on a stream of it.
Sorted SortOn(const std::string& listing, int threads, bool by_second_line, bool to_screen,
              const CopyLimits& limits = {}) {
  std::FILE* file = threads == kStream ? test::FileWith(listing) : nullptr;
  ListingInput input;
  input.file = file;
  input.memory = listing;
  Sorted sorted;
  ListingOutput output;
  output.memory = &sorted.output;
  output.strip_carriage_returns = to_screen;
  ListingOutput duplicates;
  duplicates.memory = &sorted.duplicates;
  sorted.result =
      SortListing(input, output, &duplicates, by_second_line, limits, std::max(threads, 0));
  if (file != nullptr) std::fclose(file);
  return sorted;
}

Sorted Sort(const std::string& listing, bool by_second_line = false, bool to_screen = false) {
  return SortOn(listing, 0, by_second_line, to_screen);
}

TEST(SortListing, OrdersByTypeLetterThenName) {
  const std::string snes_b = TwoLineEntry("B.SMC", "SNES", "BETA");
  const std::string snes_a = TwoLineEntry("A.SMC", "SNES", "ALPHA");
  const std::string gb = TwoLineEntry("G.GB", "GB", "ZULU");
  const std::string unknown = TwoLineEntry("JUNK.BIN", "UNKN", "");
  const std::string other = TwoLineEntry("X.BIN", "12", "AAA");
  const std::string blank = TwoLineEntry("Y.BIN", "", "AAA");
  Sorted sorted = Sort(unknown + other + snes_b + blank + gb + snes_a + test::kSummaryBlock);
  EXPECT_TRUE(sorted.result.ok());
  EXPECT_EQ(sorted.output, gb + snes_a + snes_b + unknown + blank + other);
  EXPECT_EQ(sorted.duplicates, "");
}

TEST(SortListing, TiesOnTheThirteenCharacterName) {
  // Titles that agree in 13 characters: input order stays, and all of them
  // are duplicates.
  const std::string first = TwoLineEntry("W1.SMC", "SNES", "SUPER MARIO WORLD");
  const std::string second = TwoLineEntry("W2.SMC", "SNES", "SUPER MARIO WAR");
  const std::string third = TwoLineEntry("W3.SMC", "SNES", "SUPER MARIO WONDER");
  const std::string other = TwoLineEntry("K.SMC", "SNES", "SUPER MARIO KART");
  // "SUPER MARIO W" is exactly 13 characters, so WORLD, WAR and WONDER tie and keep their input
  // order, while KART differs at the thirteenth character and sorts before them.
  Sorted sorted = Sort(second + other + first + third);
  EXPECT_EQ(sorted.output, other + second + first + third);
  EXPECT_EQ(sorted.duplicates, second + first + third);

  // Titles of at most 13 characters, as in hand-made listings without
  // padding: a later entry goes before the earlier equal ones.
  const std::string short_1 = "ONE.SMC [SNES/] [TETRIS]\r\n";
  const std::string short_2 = "TWO.SMC [SNES/] [TETRIS]\r\n";
  const std::string tetris_3 = "THREE.SMC [SNES/] [TETRIS ATTACK]\r\n";
  sorted = Sort(short_1 + short_2 + tetris_3);
  EXPECT_EQ(sorted.output, short_2 + short_1 + tetris_3);
  EXPECT_EQ(sorted.duplicates, short_2 + short_1);
}

TEST(SortListing, DuplicatesFileHoldsRunsOfTwoAndThree) {
  auto entry = [](const std::string& file, const std::string& title) {
    return TwoLineEntry(file, "SNES", title);
  };
  const std::string a1 = entry("A1", "ACTRAISER"), a2 = entry("A2", "ACTRAISER");
  const std::string b1 = entry("B1", "BREATH OF FIRE");
  const std::string c1 = entry("C1", "CONTRA"), c2 = entry("C2", "CONTRA"),
                    c3 = entry("C3", "CONTRA");
  const std::string d1 = entry("D1", "DONKEY KONG");
  Sorted sorted = Sort(c1 + a1 + d1 + c2 + b1 + a2 + c3);
  EXPECT_EQ(sorted.output, a1 + a2 + b1 + c1 + c2 + c3 + d1);
  // An entry counts as a duplicate when either neighbour shares its key: a1 qualifies through the
  // entry after it, a2 through the one before, c2 through both. b1 and d1 match neither and stay
  // out.
  EXPECT_EQ(sorted.duplicates, a1 + a2 + c1 + c2 + c3);
}

TEST(SortListing, SecondLineNames) {
  const std::string genesis = TwoLineEntry("S.BIN", "SGEN", "ZZZ", "AAA SECOND TITLE");
  const std::string genesis_2 = TwoLineEntry("T.BIN", "SGEN", "AAA", "ZZZ SECOND TITLE");
  const std::string unknown_1 = TwoLineEntry("U1.BIN", "UNKN", "", "Checksum=0xF0000000");
  const std::string unknown_2 = TwoLineEntry("U2.BIN", "UNKN", "", "Checksum=0x0000000F");
  const std::string one_line = FirstLine("M.BIN", "SGEN", "MMM");
  const std::string listing = genesis_2 + unknown_1 + one_line + genesis + unknown_2;
  // A one-line entry has no third field and is placed by its title, MMM, between AAA and ZZZ. U2
  // comes before U1, which neither input order nor file name would give: the checksum text counts
  // here, whereas the join key replaces it with the file name.
  EXPECT_EQ(Sort(listing, true).output, genesis + one_line + genesis_2 + unknown_2 + unknown_1);
  EXPECT_EQ(Sort(listing, false).output, genesis_2 + one_line + genesis + unknown_1 + unknown_2);
}

TEST(SortListing, ScreenOutputHasNoCarriageReturns) {
  const std::string listing = TwoLineEntry("B", "SNES", "B") + TwoLineEntry("A", "SNES", "A");
  Sorted sorted = Sort(listing, false, true);
  std::string expected = TwoLineEntry("A", "SNES", "A") + TwoLineEntry("B", "SNES", "B");
  std::erase(expected, '\r');
  EXPECT_EQ(sorted.output, expected);
}

TEST(SortListing, InvalidListingWritesNothing) {
  Sorted sorted =
      Sort(TwoLineEntry("A", "SNES", "A") + "B [" + std::string(40, 'T') + "/] [X]\r\n");
  EXPECT_EQ(sorted.result.message(), "Invalid input file\n");
  EXPECT_EQ(sorted.output, "");
}

// Copying back from memory and from a stream through pieces of every size
// must give the bytes the order says, entries longer than a piece included.
TEST(SortListing, CopyBackIsExactForEveryBufferSize) {
  std::mt19937 random(5);
  std::vector<std::string> texts;
  std::string listing;
  for (int i = 0; i < 200; ++i) {
    std::string title(1 + random() % 20, static_cast<char>('A' + random() % 4));
    std::string number = std::to_string(i);
    std::string text;
    if (random() % 10 == 0) {
      // Longer than the smaller batches below.
      text.append("L").append(number).append(" [SNES/").append(random() % 400, '.');
      text.append("] [").append(title).append("]\r\n");
    } else {
      text = TwoLineEntry("F" + number, random() % 2 ? "SNES" : "GB", title);
    }
    texts.push_back(text);
    listing += text;
  }
  ListingInput input;
  input.memory = listing;
  Result<std::vector<SortEntry>> read = ReadSortEntries(input, false);
  ASSERT_TRUE(read.ok());
  std::vector<SortEntry> order = *read;
  ASSERT_EQ(order.size(), texts.size());
  OrderEntries(order);
  std::string expected;
  std::string expected_duplicates;
  for (std::size_t k = 0; k < order.size(); ++k) {
    expected += texts[order[k].sequence];
    bool run = (k > 0 && SameStoredKey(order[k - 1], order[k])) ||
               (k + 1 < order.size() && SameStoredKey(order[k], order[k + 1]));
    if (run) expected_duplicates += texts[order[k].sequence];
  }
  ASSERT_FALSE(expected_duplicates.empty());
  Sorted in_memory = Sort(listing);
  EXPECT_EQ(in_memory.output, expected);
  EXPECT_EQ(in_memory.duplicates, expected_duplicates);
  // From a stream, each entry is read by position, in pieces.
  for (std::size_t piece :
       {std::size_t{1} << 20, std::size_t{200}, std::size_t{16}, std::size_t{1}}) {
    std::FILE* file = test::FileWith(listing);
    ListingInput stream;
    stream.file = file;
    Sorted sorted;
    ListingOutput output;
    output.memory = &sorted.output;
    ListingOutput duplicates;
    duplicates.memory = &sorted.duplicates;
    CopyLimits limits;
    limits.piece_bytes = piece;
    EXPECT_TRUE(SortListing(stream, output, &duplicates, false, limits).ok());
    std::fclose(file);
    EXPECT_EQ(sorted.output, expected) << piece;
    EXPECT_EQ(sorted.duplicates, expected_duplicates) << piece;
  }
}

// Read in parts, ordered in shares and copied out in blocks (small ones here,
// and two-line entries written straight from the listing), a listing gives
// the bytes of the one pass over a stream on every number of threads.
TEST(SortListing, SameBytesOnEveryNumberOfThreads) {
  std::mt19937 random(31);
  const std::string listings[] = {
      test::GeneratedListing(random, 3000),
      test::GeneratedListing(random, 2000, {.cut_at_end = true}),
      test::GeneratedListing(random, 5, {.summary = false}),
      "",
  };
  const CopyLimits small = {.block_entries = 7, .copied_entry_limit = 100};
  for (const std::string& listing : listings) {
    for (bool by_second_line : {false, true}) {
      for (bool to_screen : {false, true}) {
        const Sorted once = SortOn(listing, kStream, by_second_line, to_screen);
        ASSERT_TRUE(once.result.ok());
        if (listing.size() > 10000) {
          ASSERT_FALSE(once.duplicates.empty());
        }
        for (int threads : {1, 2, 3, 8, 16}) {
          SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(listing.size()) +
                       " bytes, by the second line " + std::to_string(by_second_line));
          const Sorted sorted = SortOn(listing, threads, by_second_line, to_screen, small);
          EXPECT_TRUE(sorted.result.ok());
          EXPECT_EQ(sorted.output, once.output);
          EXPECT_EQ(sorted.duplicates, once.duplicates);
        }
      }
    }
  }
}

// A field too long anywhere among the entries fails the sort, which writes
// nothing; past the empty line before the summary, it counts for nothing.
TEST(SortListing, AFieldTooLongOnEveryNumberOfThreads) {
  std::mt19937 random(37);
  const std::string entries = test::GeneratedListing(random, 400, {.summary = false});
  const std::string too_long = "B [" + std::string(40, 'T') + "/] [X]\r\n";
  for (int threads : {1, 2, 3, 8, 16}) {
    SCOPED_TRACE(threads);
    for (const std::string& listing :
         {entries + too_long + entries + too_long + entries, entries + entries + too_long}) {
      const Sorted sorted = SortOn(listing, threads, false, false);
      EXPECT_EQ(sorted.result.message(), "Invalid input file\n");
      EXPECT_EQ(sorted.output, "");
      EXPECT_EQ(sorted.duplicates, "");
    }
    const std::string past_the_end = entries + test::kSummaryBlock + too_long + entries;
    const Sorted sorted = SortOn(past_the_end, threads, false, false);
    EXPECT_TRUE(sorted.result.ok());
    EXPECT_EQ(sorted.output, SortOn(entries, kStream, false, false).output);
  }
}

TEST(SortListing, InputThatShrankIsAReadFailure) {
  const std::string listing = TwoLineEntry("B", "SNES", "B") + TwoLineEntry("A", "SNES", "A");
  ListingInput input;
  input.memory = listing;
  input.name = "L.TXT";
  std::vector<SortEntry> entries = *ReadSortEntries(input, false);
  OrderEntries(entries);
  input.memory = std::string_view(listing).substr(0, listing.size() / 2);
  std::string out;
  ListingOutput output;
  output.memory = &out;
  EXPECT_EQ(WriteSortedEntries(input, entries, output, nullptr).message(),
            "Could not read file L.TXT\n");
  EXPECT_TRUE(input.failed);
}

// A listing that cannot be viewed is read once in order and then once entry
// by entry, whatever its size and order: twice its bytes in all.
TEST(SortListing, AStreamIsReadTwiceAtMost) {
  if (test::BytesReadSoFar() < 0) GTEST_SKIP() << "the system does not count the bytes read";
  std::mt19937 random(23);
  std::string listing;
  for (int i = 0; i < 100000; ++i) {
    std::string name = "F";
    name += std::to_string(i);
    std::string title = "T";
    title += std::to_string(random());
    listing += TwoLineEntry(name, random() % 2 ? "SNES" : "GB", title);
  }
  std::FILE* file = test::FileWith(listing);
  std::setvbuf(file, nullptr, _IONBF, 0);
  ListingInput input;
  input.file = file;
  std::string out;
  ListingOutput output;
  output.memory = &out;
  const long long before = test::BytesReadSoFar();
  EXPECT_TRUE(SortListing(input, output, nullptr, false).ok());
  const long long read = test::BytesReadSoFar() - before;
  std::fclose(file);
  EXPECT_EQ(out.size(), listing.size());
  EXPECT_LE(read, 2 * static_cast<long long>(listing.size()) + 4096) << read;
}

}  // namespace
}  // namespace vorn

#include "refdata/listing_parts.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/described_entries.h"
#include "tests/support/generated_listings.h"
#include "tests/support/listing_fixtures.h"

namespace vorn {
namespace {

using test::Describe;

constexpr ListingEntryFields kFields = {
    .file_name = true, .file_name_kept = 14, .third_field = true};

// What a part read: every entry, then "too long" when a field ended the
// reading. An entry titled STOP ends the entries after it (as a reader that
// finds a fault in an entry does); one titled BOOM throws.
struct Reads {
  std::vector<std::string> reads;
};

bool Take(Reads& part, EntryRead read, const ListingEntry& entry) {
  if (read == EntryRead::kFieldTooLong) part.reads.push_back("too long");
  if (read != EntryRead::kEntry) return false;
  if (entry.title.starts_with("BOOM")) throw std::runtime_error("BOOM at " + Describe(entry));
  part.reads.push_back(Describe(entry));
  return !entry.title.starts_with("STOP");
}

std::vector<std::string> OnePass(std::string_view listing) {
  Reads all;
  ReadListingPart(listing, 0, std::numeric_limits<uint64_t>::max(), kFields, Take, all);
  return all.reads;
}

std::vector<std::string> InParts(std::string_view listing, const std::vector<uint64_t>& starts) {
  std::vector<Reads> parts = ReadListingParts<Reads>(
      listing, starts, kFields, [](uint64_t, uint64_t) { return Reads(); }, Take);
  std::vector<std::string> all;
  for (const Reads& part : parts) all.insert(all.end(), part.reads.begin(), part.reads.end());
  return all;
}

// Listings whose entries are not where a line start suggests, and whose
// reading ends early.
std::vector<std::string> TrickyListings() {
  std::mt19937 random(5);
  const std::string entries = test::GeneratedListing(random, 12, {.summary = false});
  const std::string one = test::TwoLineEntry("ONE.SMC", "SNES", "ONE", "Checksum=0x00000001");
  const std::string line = test::FirstLine("LINE.GB", "GB", "LINE");
  return {
      "",
      entries + test::kSummaryBlock,
      test::GeneratedListing(random, 12, {.cut_at_end = true}),
      // A line that is no entry's first line takes in the line after it.
      entries + "Could not extract X.SMC from Y.ZIP\r\n" + line + entries,
      // A type field that runs over a line end.
      entries + "A [SNES\r\nB [GB  /1] [T]\r\n" + one + entries,
      // A third line that begins with "[" is an entry of its own.
      entries + one + "[M] [F] [3]\r\n" + line + entries,
      // The empty line ends the entries; past it, nothing counts, a field
      // too long or an entry that would throw.
      entries + "\r\n" + line + "A [SNES/1] [" + std::string(50, 'T') + "]\r\n" +
          test::FirstLine("X", "GB", "BOOM") + entries,
      // A field too long ends the reading there, and nothing after it counts.
      entries + "A [SNES/1] [" + std::string(50, 'T') + "]\r\n" +
          test::FirstLine("X", "GB", "BOOM"),
      // So does an entry that ends the entries itself.
      entries + test::FirstLine("S", "GB", "STOP") + "A [SNES/1] [" + std::string(50, 'T') +
          "]\r\n" + entries,
      // A listing that begins with the empty line has one entry.
      "\r\n" + entries,
      line + line + line,
  };
}

// The parts give the entries of one pass wherever they begin: at the guesses
// of ListingPartStarts for every number of threads, and at any byte at all
// (then most parts are read again from where the part before ended).
TEST(ListingParts, GiveTheEntriesOfOnePass) {
  std::mt19937 random(9);
  for (const std::string& listing : TrickyListings()) {
    SCOPED_TRACE(listing);
    const std::vector<std::string> expected = OnePass(listing);
    for (int threads : {1, 2, 3, 8, 16}) {
      EXPECT_EQ(InParts(listing, ListingPartStarts(listing, threads)), expected) << threads;
    }
    for (uint64_t start = 0; start <= listing.size(); ++start) {
      ASSERT_EQ(InParts(listing, {0, start}), expected) << start;
    }
    for (int round = 0; round < 200; ++round) {
      std::vector<uint64_t> starts = {0};
      for (int k = 0; k < 4; ++k) {
        starts.push_back(starts.back() + random() % (listing.size() / 3 + 1));
      }
      for (uint64_t& start : starts) start = std::min<uint64_t>(start, listing.size());
      ASSERT_EQ(InParts(listing, starts), expected) << starts[1] << " " << starts[2];
    }
  }
}

// Every later part begins at a line start that is neither a second line nor
// the empty line (or at the end), in order.
TEST(ListingParts, GuessesBeginAtLinesThatMayStartEntries) {
  std::mt19937 random(3);
  const std::string listing = test::GeneratedListing(random, 300);
  for (int parts : {1, 2, 5, 16, 2000}) {
    const std::vector<uint64_t> starts = ListingPartStarts(listing, parts);
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(parts));
    EXPECT_EQ(starts[0], 0u);
    for (std::size_t k = 1; k < starts.size(); ++k) {
      EXPECT_GE(starts[k], starts[k - 1]);
      EXPECT_GE(starts[k], listing.size() * k / starts.size());
      if (starts[k] == listing.size()) continue;
      EXPECT_EQ(listing[starts[k] - 1], '\n');
      EXPECT_NE(listing[starts[k]], '[');
      EXPECT_NE(listing[starts[k]], '\r');
    }
  }
  EXPECT_EQ(ListingPartStarts("", 3), (std::vector<uint64_t>{0, 0, 0}));
  EXPECT_EQ(ListingPartStarts("[A]\r\n[B]\r\n", 2), (std::vector<uint64_t>{0, 10}));
}

// An exception of the reading of a part counts only when that part holds
// entries of the listing.
TEST(ListingParts, AnExceptionCountsOnlyInThePartsKept) {
  std::mt19937 random(1);
  const std::string entries = test::GeneratedListing(random, 20, {.summary = false});
  const std::string boom = test::FirstLine("X", "GB", "BOOM");
  const std::string after_the_end = entries + "\r\n" + boom;
  EXPECT_EQ(InParts(after_the_end, {0, entries.size() + 2}), OnePass(after_the_end));
  const std::string within = entries + boom + entries;
  for (uint64_t start : {uint64_t{0}, uint64_t{entries.size()}, uint64_t{within.size()}}) {
    EXPECT_THROW(InParts(within, {0, start}), std::runtime_error) << start;
  }
}

}  // namespace
}  // namespace vorn

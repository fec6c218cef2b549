// The sort's view of a listing: its entries, each with its place and its key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sift/listing_sort.h"
#include "tests/support/listing_fixtures.h"

namespace vorn {
namespace {

using test::FirstLine;
using test::TwoLineEntry;

// What the reading gave: the failure's message (empty when it worked) and
// the entries.
struct Parsed {
  std::string message;
  std::vector<SortEntry> entries;
};

// `input` only views `listing`, which outlives the call; with `file` left null, the bytes come
// from memory. A failure gives its message and no entries.
Parsed Parse(const std::string& listing, bool by_second_line) {
  ListingInput input;
  input.memory = listing;
  Result<std::vector<SortEntry>> read = ReadSortEntries(input, by_second_line);
  if (!read) return {read.status().message(), {}};
  return {"", *read};
}

// The (offset, length, key) of each entry, as text, for readable failures.
std::vector<std::string> Describe(const std::vector<SortEntry>& entries) {
  std::vector<std::string> described;
  for (const SortEntry& e : entries) {
    // The key halves print as plain numbers; `sequence` is left out, so these tests do not check
    // it.
    described.push_back(std::to_string(e.offset) + "+" + std::to_string(e.length) + " " +
                        std::to_string(e.key_high) + ":" + std::to_string(e.key_low));
  }
  return described;
}

// Builds the wanted text through the same SetSortKey and Describe as the parsed entries, so `key`
// is the full key, type letter first. Only its first 14 bytes, their count and a flag for a longer
// key are stored: long keys that differ only past byte 14 compare equal here.
std::string Expected(std::uint64_t offset, std::uint64_t length, const std::string& key) {
  SortEntry e;
  SetSortKey(e, key);
  e.offset = offset;
  e.length = length;
  return Describe({e})[0];
}

TEST(ReadSortEntries, SplitsListingIntoEntries) {
  // The title and the third field differ, so a key taken from the wrong line shows up.
  const std::string snes = TwoLineEntry("ZELDA.SMC", "SNES", "ZELDA 3", "Checksum=0x12345678");
  const std::string gen = TwoLineEntry("SONIC.BIN", "SGEN", "SONIC", "SONIC THE HEDGEHOG");
  const std::string one = FirstLine("MARIO.GB", "GB", "MARIO LAND");
  // The title and the third field are both blank, which makes BuildEntrySortKey fall back to the
  // file name.
  const std::string unknown = TwoLineEntry("JUNK.BIN", "UNKN", "");
  const std::size_t n_snes = snes.size();
  const std::size_t n_gen = gen.size();
  const std::size_t n_one = one.size();
  // Titles fill 30 characters and the key keeps their trailing spaces: "LZELDA 3" alone would
  // store 8 bytes and no longer-key flag, the padded key 14 bytes and the flag. `t` must not
  // exceed 30 characters, or the subtraction wraps.
  auto pad = [](std::string t) { return t + std::string(30 - t.size(), ' '); };

  struct Case {
    std::string what;
    std::string listing;
    bool by_second_line;
    std::vector<std::string> expected;
  };
  // Offsets and lengths include line ends: "A [SNES/] [X]\n" is 14 bytes. The 30-character
  // checksum field loses the 11 of "Checksum=0x", leaving 8 digits and 11 spaces. The alphabet
  // file names of 13 and 30 characters share all 14 stored key bytes, so only the longer-key flag
  // separates their keys. The longer one's line takes 30 + 10 + 30 + 3 = 73 bytes, which is where
  // the next entry starts.
  const Case cases[] = {
      {"two-line and one-line entries",
       snes + one + gen,
       false,
       {Expected(0, n_snes, "L" + pad("ZELDA 3")), Expected(n_snes, n_one, "D" + pad("MARIO LAND")),
        Expected(n_snes + n_one, n_gen, "J" + pad("SONIC"))}},
      {"the summary is not an entry",
       snes + test::kSummaryBlock,
       false,
       {Expected(0, n_snes, "L" + pad("ZELDA 3"))}},
      {"a one-line entry before the summary",
       one + test::kSummaryBlock,
       false,
       {Expected(0, n_one, "D" + pad("MARIO LAND"))}},
      {"a last line without its line end is dropped",
       snes + one.substr(0, n_one - 1),
       false,
       {Expected(0, n_snes, "L" + pad("ZELDA 3"))}},
      {"a second line without its line end drops the entry",
       one + snes.substr(0, n_snes - 2),
       false,
       {Expected(0, n_one, "D" + pad("MARIO LAND"))}},
      {"a last line with LF only is kept", "A [SNES/] [X]\n", false, {Expected(0, 14, "LX")}},
      {"an unknown entry with an empty title sorts by its file name",
       unknown,
       false,
       {Expected(0, unknown.size(), "MJUNK.BIN")}},
      {"second line: the third field",
       gen + snes + one,
       true,
       {Expected(0, n_gen, "J" + pad("SONIC THE HEDGEHOG")),
        Expected(n_gen, n_snes, "L" + std::string("12345678") + std::string(11, ' ')),
        Expected(n_gen + n_snes, n_one, "D" + pad("MARIO LAND"))}},
      {"second line: a blank third field gives the file name",
       unknown,
       true,
       {Expected(0, unknown.size(), "MJUNK.BIN")}},
      {"an empty input", "", false, {}},
      {"a file-name field of any length gives its first 13 characters",
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ.SMC [UNKN/] [" + std::string(30, ' ') + "]\r\n" +
           std::string(5000, 'F') + " [UNKN/] [" + std::string(30, ' ') + "]\r\n",
       false,
       {Expected(0, 73, "MABCDEFGHIJKLMNOPQRSTUVWXYZ.SMC"),
        Expected(73, 5043, "M" + std::string(5000, 'F'))}},
      {"a file-name field of 13 characters is the whole key",
       "ABCDEFGHIJKLM [UNKN/] [" + std::string(30, ' ') + "]\r\n",
       false,
       {Expected(0, 56, "MABCDEFGHIJKLM")}},
      {"entries longer than 255 bytes are kept whole",
       "LONG.BIN [SNES/" + std::string(300, '.') + "[LONG]" + std::string(300, '-') + "\r\n",
       false,
       {Expected(0, 9 + 6 + 300 + 6 + 300 + 2, "LLONG")}},
  };
  for (const Case& c : cases) {
    Parsed parsed = Parse(c.listing, c.by_second_line);
    EXPECT_EQ(parsed.message, "") << c.what;
    EXPECT_EQ(Describe(parsed.entries), c.expected) << c.what;
  }
}

// Pins the limit from both sides: a field of 39 characters passes, and one of 40 fails the whole
// listing instead of dropping its entry.
TEST(ReadSortEntries, RejectsOverlongFields) {
  const std::string invalid = "Invalid input file\n";
  struct Case {
    std::string what;
    std::string listing;
    bool by_second_line;
    std::string message;
  };
  // The third field is held to the limit only when it is the sort field, so the same 40 characters
  // fail with `by_second_line` and pass without it. The last listing is both overlong and cut off:
  // the length decides, giving a failure and not the quiet drop of a cut entry.
  const Case cases[] = {
      {"type field of 39", "A [" + std::string(39, 'T') + "/] [X]\r\n", false, ""},
      {"type field of 40", "A [" + std::string(40, 'T') + "/] [X]\r\n", false, invalid},
      {"name of 39", "A [SNES/] [" + std::string(39, 'N') + "]\r\n", false, ""},
      {"name of 40", "A [SNES/] [" + std::string(40, 'N') + "]\r\n", false, invalid},
      {"second-line name of 40, sorting by it",
       "A [SNES/] [X]\r\n[a] [b] [" + std::string(40, 'N') + "]\r\n", true, invalid},
      {"second-line name of 40, not sorting by it",
       "A [SNES/] [X]\r\n[a] [b] [" + std::string(40, 'N') + "]\r\n", false, ""},
      {"an overlong field with no end before the input ends", "A [SNES/] [" + std::string(45, 'N'),
       false, invalid},
  };
  for (const Case& c : cases) {
    Parsed parsed = Parse(c.listing, c.by_second_line);
    EXPECT_EQ(parsed.message, c.message) << c.what;
    if (!c.message.empty()) {
      EXPECT_TRUE(parsed.entries.empty()) << c.what;
    }
  }
}

}  // namespace
}  // namespace vorn

/*
 * Tests the lookup that finds which catalog roms a dump matches, first on small hand-written DATs,
 * then on random ones, then on a real one. Texts go through ReadDat and MakeDatCatalog, and each
 * lookup fills a caller's vector with references made of a DAT index and a rom index. The
 * hand-written tests share one catalog whose rom order the expected references depend on. The
 * random test takes RomMatches, applied to every rom, as the standard that the indexed search must
 * equal, order included. The last test lets several threads read one const catalog at the same
 * time.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "refdata/dat_index.h"
#include "refdata/dat_load.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

// Gives the digest that a run of one hexadecimal digit parses to: forty times '1' is twenty pairs
// "11", which is Filled<20>(0x11).
template <size_t N>
std::array<uint8_t, N> Filled(uint8_t byte) {
  std::array<uint8_t, N> digest;
  digest.fill(byte);
  return digest;
}

// Serves both formats, since ReadDat tells XML from text by the first character that is not white
// space.
DatFile Read(const std::string& bytes, const std::string& name) {
  Result<DatFile> dat = ReadDat(bytes, DatOrigin{name, name});
  EXPECT_TRUE(dat.ok()) << dat.status().message();
  return std::move(*dat);
}

// Two DATs; sha1 "11.." is all 0x11 bytes, md5 "22.." all 0x22.
DatCatalog MatchingCatalog() {
  const std::string sha1 = std::string(40, '1');
  const std::string md5 = std::string(32, '2');
  std::vector<DatFile> dats;
  // The order of the games is part of the tests: each has one rom, so "sized" is reference {0, 0},
  // "crc-and-md5" is {0, 4} and "again" in the second DAT is {1, 0}.
  dats.push_back(
      Read("clrmamepro ( name First )\n"
           "game ( name sized rom ( name a size 4 crc 0000AAAA sha1 " +
               sha1 +
               " ) )\n"
               "game ( name crc-only rom ( crc 0000BBBB ) )\n"
               "game ( name md5-only rom ( size 5 md5 " +
               md5 +
               " ) )\n"
               "game ( name sha1-only rom ( size 6 sha1 " +
               sha1 +
               " ) )\n"
               "game ( name crc-and-md5 rom ( size 7 crc 0000CCCC md5 " +
               md5 +
               " ) )\n"
               "game ( name nodump rom ( size 4 crc 0000AAAA flags nodump ) )\n"
               "game ( name size-only rom ( size 4 ) )\n",
           "first.dat"));
  // The CRC is written here with four digits and in the first DAT with eight. Both stand for
  // 0xAAAA, so a dump of size 4 with that CRC finds a rom in each DAT.
  dats.push_back(Read("<datafile><game name='again'><rom size='4' crc='aaaa'/></game></datafile>",
                      "second.dat"));
  return MakeDatCatalog(std::move(dats));
}

// Comparing lists of names, not sets, also checks the order of the matches and that no rom comes
// twice.
std::vector<std::string> Matched(const DatCatalog& catalog, const DumpDigest& digests,
                                 bool strict) {
  std::vector<DatRomRef> refs;
  FindMatchingRoms(catalog, digests, strict, refs);
  std::vector<std::string> names;
  for (const DatRomRef& ref : refs) names.emplace_back(GameOf(catalog, ref).name);
  return names;
}

TEST(DatIndex, MatchesByCrcAndSizeAndInStrictModeByTheDigestARomNeeds) {
  const DatCatalog catalog = MatchingCatalog();
  const auto sha1 = Filled<20>(0x11);
  const auto other_sha1 = Filled<20>(0x99);
  const auto md5 = Filled<16>(0x22);
  using Names = std::vector<std::string>;
  struct Case {
    DumpDigest digests;
    bool strict;
    Names expected;
  };
  // The "nodump" rom lists the same size and CRC as "sized", and "size-only" the same size, yet
  // neither stands in an expected list: a nodump rom is no match, and a size alone is not enough.
  const Case cases[] = {
      {{4, 0xAAAA, {}, {}}, false, Names{"sized", "again"}},
      {{5, 0xAAAA, {}, {}}, false, Names{}},  // the size differs
      {{4, 0xAAAB, {}, {}}, false, Names{}},
      {{123, 0xBBBB, {}, {}}, false, Names{"crc-only"}},  // no size listed: any size
      {{5, 0, {}, md5}, false, Names{}},                  // no CRC listed: strict mode only
      {{6, 0, sha1, {}}, false, Names{}},
      {{4, 0xAAAA, sha1, {}}, true, Names{"sized", "again"}},
      {{4, 0xAAAA, other_sha1, {}}, true, Names{"again"}},  // "again" lists no SHA-1
      {{4, 0xAAAA, {}, {}}, true, Names{"again"}},          // "sized" needs its SHA-1
      {{5, 0x1234, {}, md5}, true, Names{"md5-only"}},
      {{6, 0x1234, sha1, {}}, true, Names{"sha1-only"}},
      {{7, 0x1234, sha1, {}}, true, Names{}},
      {{7, 0xCCCC, {}, md5}, true, Names{"crc-and-md5"}},
      {{7, 0xCCCC, {}, {}}, true, Names{}},
      {{7, 0xCCCC, {}, {}}, false, Names{"crc-and-md5"}},
      {{123, 0xBBBB, sha1, md5}, true, Names{"crc-only"}},
      {{6, std::nullopt, sha1, {}}, true, Names{"sha1-only"}},  // a dump without its CRC-32
      {{4, std::nullopt, sha1, {}}, true, Names{}},
  };
  // A missing CRC-32 is printed as 0 in the failure message, so the last two cases show "crc 0"
  // there.
  for (const Case& c : cases) {
    EXPECT_EQ(Matched(catalog, c.digests, c.strict), c.expected)
        << "size " << c.digests.size << " crc " << c.digests.crc32.value_or(0) << " strict "
        << c.strict;
  }
  // "sized" and "sha1-only" ask for the SHA-1. The MD5 is needed because "md5-only" and
  // "crc-and-md5" list no SHA-1 that could stand in for it.
  EXPECT_TRUE(NeededStrongDigests(catalog).sha1);
  EXPECT_TRUE(NeededStrongDigests(catalog).md5);
  std::vector<DatFile> crc_only;
  crc_only.push_back(Read("game ( name g rom ( crc 1 md5 " + std::string(32, '0') + " sha1 " +
                              std::string(40, '0') + " ) )",
                          "x.dat"));
  const DatCatalog sha1_only = MakeDatCatalog(std::move(crc_only));
  EXPECT_TRUE(NeededStrongDigests(sha1_only).sha1);
  EXPECT_FALSE(NeededStrongDigests(sha1_only).md5);  // its SHA-1 is what it needs
}

// What a scan takes of every file follows from the catalog; a file matches
// by its plain dump or its whole bytes, each rom once.
TEST(DatIndex, TheScanTakesWhatTheRomsNeedAndAFileMatchesByEitherDump) {
  const DatCatalog catalog = MatchingCatalog();
  // Loose matching compares only size and CRC-32, so hashing more than the CRC would be wasted
  // work.
  const DigestsWanted loose = DigestsForCatalog(catalog, false);
  EXPECT_TRUE(loose.crc32);
  EXPECT_FALSE(loose.sha1 || loose.md5);
  const DigestsWanted strict = DigestsForCatalog(catalog, true);
  EXPECT_TRUE(strict.crc32 && strict.sha1 && strict.md5);
  // Must stop the test here, because the lines below dereference whole_sizes.
  ASSERT_TRUE(strict.whole_sizes);
  // The sizes of the roms that list a strong digest: the crc-only and
  // size-only roms need none.
  EXPECT_EQ(strict.whole_sizes->sizes, (std::vector<uint64_t>{4, 5, 6, 7}));
  // A rom with a strong digest but no size would set this, as a file of any length could then be
  // its match. "crc-only" lists no size, but no strong digest either.
  EXPECT_FALSE(strict.whole_sizes->unsized);
  // With no roms there is nothing to compare with, so even strict mode asks for no digest.
  EXPECT_FALSE(DigestsForCatalog(DatCatalog{}, true).any());

  // A file of 7 bytes with a header of 3 leaves a plain dump of 4. The plain dump matches {0, 0}
  // and {1, 0} and the whole file {0, 4}; the expected list has them merged in catalog order.
  FileDigests file;
  file.plain = DumpDigest{4, 0xAAAA, {}, {}};
  file.header_size = 3;
  file.whole = DumpDigest{7, 0xCCCC, {}, {}};
  std::vector<DatRomRef> matches;
  FindFileMatches(catalog, file, false, matches);
  EXPECT_EQ(matches, (std::vector<DatRomRef>{{0, 0}, {0, 4}, {1, 0}}));
  file.whole = file.plain;  // the same rom by both: once
  // The vector still holds three matches from the call before, so this also checks that old
  // content is replaced and not added to.
  FindFileMatches(catalog, file, false, matches);
  EXPECT_EQ(matches, (std::vector<DatRomRef>{{0, 0}, {1, 0}}));
}

// Thousands of roms whose CRC-32s share their top bits and one another, with
// sizes and without, some with SHA-1s, some nodump, in two DATs: every lookup
// finds just what a look at every rom finds.
TEST(DatIndex, FindsWhatALookAtEveryRomFinds) {
  // The fixed seed makes every run the same. The standard fixes the output of mt19937 but not that
  // of its distributions, which is why `pick` uses a plain remainder.
  std::mt19937 random(7);
  // Three values in each of 12 rounds give 36 CRCs for 3000 roms, so about 83 roms share each one.
  std::vector<uint32_t> crcs;
  for (uint32_t i = 0; i < 12; ++i) {
    crcs.push_back(0xABCD0000u + i);         // all in one bucket
    crcs.push_back(i << 28 | 0x00FFFFFFu);   // each at a bucket's end
    crcs.push_back(0xFFFFFFFFu - i * 4096);  // near the last bucket
  }
  auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
  std::vector<DatFile> dats;
  for (const char* name : {"first", "second"}) {
    std::string text = std::string("clrmamepro ( name ") + name + " )\n";
    for (int g = 0; g < 1500; ++g) {
      char crc[9];
      std::snprintf(crc, sizeof crc, "%08x", crcs[pick(crcs.size())]);
      text += "game ( name g" + std::to_string(g) + " rom ( crc " + crc;
      // Sizes run from 1 to 3 while the probes below run from 1 to 4, so a probe of size 4 can
      // match only roms that list no size.
      if (pick(4) != 0) text += " size " + std::to_string(1 + pick(3));
      // Forty equal digits from '0' to '3' are the same digests that the probes build with Filled
      // from 0x11 times 0 to 3, so SHA-1s agree often enough to matter.
      if (pick(3) == 0) text += " sha1 " + std::string(40, "0123"[pick(4)]);
      if (pick(20) == 0) text += " flags nodump";
      text += " ) )\n";
    }
    dats.push_back(Read(text, name));
  }
  const DatCatalog catalog = MakeDatCatalog(std::move(dats));
  std::vector<DatRomRef> found;
  std::vector<DatRomRef> expected;
  for (int probe = 0; probe < 3000; ++probe) {
    DumpDigest digests{1 + pick(4), crcs[pick(crcs.size())], {}, {}};
    if (pick(2) == 0) digests.sha1 = Filled<20>(static_cast<uint8_t>(0x11 * pick(4)));
    const bool strict = pick(2) == 0;
    expected.clear();
    // Going through the DATs and then their roms sets the order that FindMatchingRoms must keep,
    // since the two vectors are compared element by element.
    for (uint32_t d = 0; d < catalog.dats.size(); ++d) {
      for (uint32_t r = 0; r < catalog.dats[d].roms.size(); ++r) {
        if (RomMatches(catalog.dats[d].roms[r], digests, strict)) expected.push_back({d, r});
      }
    }
    FindMatchingRoms(catalog, digests, strict, found);
    ASSERT_EQ(found, expected) << "crc " << digests.crc32.value_or(0) << " size " << digests.size
                               << " strict " << strict;
  }
}

TEST(DatIndex, FindsEveryRomOfARealDatByItsOwnDigestsFromSeveralThreads) {
  Result<std::vector<DatFile>> dats =
      LoadDatFile(VORN_REALDATA_DIR
                  "/dats/Nintendo - Super Nintendo Entertainment System (20240317-134803).dat");
  if (!dats.ok()) GTEST_SKIP() << "the real DAT files are missing: " << dats.status().message();
  const DatCatalog catalog = MakeDatCatalog(std::move(*dats));
  EXPECT_TRUE(NeededStrongDigests(catalog).sha1);
  EXPECT_FALSE(NeededStrongDigests(catalog).md5);
  // Run by four threads on the one catalog without a lock: each call has its own `matches` and
  // counter, so only const data is shared.
  auto check_all = [&](bool strict, int& missed) {
    std::vector<DatRomRef> matches;
    const std::vector<DatRom>& roms = catalog.dats[0].roms;
    for (uint32_t r = 0; r < roms.size(); ++r) {
      const DumpDigest digests{*roms[r].size, roms[r].crc32, roms[r].sha1, roms[r].md5};
      FindMatchingRoms(catalog, digests, strict, matches);
      bool found = false;
      for (const DatRomRef& ref : matches) {
        // The rom index alone is enough, because the catalog holds a single DAT.
        found |= ref.rom == r;
        // Counts wrong matches as well as absent ones, so a lookup that returned every rom would
        // fail too.
        if (!RomMatches(RomOf(catalog, ref), digests, strict)) ++missed;
      }
      if (!found) ++missed;
    }
  };
  int missed[4] = {};
  std::vector<std::thread> threads;
  // Threads 1 and 3 search strictly, 0 and 2 loosely. std::thread copies its arguments, so the
  // counter has to be wrapped in std::ref to be written back.
  for (int t = 0; t < 4; ++t) threads.emplace_back(check_all, t % 2 == 1, std::ref(missed[t]));
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(missed[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace vorn

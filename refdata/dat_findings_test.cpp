/*
 * Checks the counts, the list of missing games and the fixdat on small DATs written inline, and on
 * a real DAT when it can be loaded. Each test reads its DATs, moves them into a catalog, marks
 * some roms as found and compares what follows from that. The round trip parses the fixdat with
 * the same ReadDat that reads the inline sources, then compares it game by game with the catalog.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/dat_findings.h"
#include "refdata/dat_fixdat.h"
#include "refdata/dat_load.h"

namespace vorn {
namespace {

// `name` fills both parts of the origin, so a DAT whose header gives no name is known by it in the
// results.
DatFile Read(const std::string& bytes, const std::string& name) {
  Result<DatFile> dat = ReadDat(bytes, DatOrigin{name, name});
  EXPECT_TRUE(dat.ok()) << dat.status().message();
  return std::move(*dat);
}

// Marks as found every rom of the catalog's DAT `dat` whose game `wanted` accepts.
template <typename Wanted>
void FindGames(const DatCatalog& catalog, DatFindings& findings, uint32_t dat, Wanted wanted) {
  std::vector<DatRomRef> refs;
  for (uint32_t r = 0; r < catalog.dats[dat].roms.size(); ++r) {
    // The choice is made by game, so a game has either all its roms marked or none; nodump roms
    // are marked too, which changes no count.
    if (wanted(GameOf(catalog, {dat, r}))) refs.push_back({dat, r});
  }
  RecordFound(findings, refs);
}

TEST(DatFindings, CountWholeGamesAndListTheMissingOnesDatByDat) {
  std::vector<DatFile> dats;
  dats.push_back(Read(R"(clrmamepro ( name "First" )
game ( name "whole" rom ( name a crc 1 ) rom ( name b crc 2 ) )
game ( name "part" rom ( name c crc 3 ) rom ( name d crc 4 ) )
game ( name "with nodump" rom ( name e crc 5 ) rom ( name f flags nodump ) )
game ( name "nodump only" rom ( name g flags nodump ) )
game ( name "no rom" )
game ( name "absent" rom ( name h crc 6 ) )
)",
                      "first.dat"));
  // No header here: the count line below must fall back to "second.dat".
  dats.push_back(Read("<datafile><game name='x'><rom crc='1'/></game></datafile>", "second.dat"));
  // A DAT without games must still get its own count, 0 of 0, so that counts line up with the
  // catalog's DATs.
  dats.push_back(Read("<datafile><header><name>Two</name></header></datafile>", "two.dat"));
  const DatCatalog catalog = MakeDatCatalog(std::move(dats));
  DatFindings findings = NothingFound(catalog);
  // a, b, c and e found (in the first DAT); nothing of the second.
  const DatRomRef found[] = {{0, 0}, {0, 1}, {0, 2}, {0, 4}};
  RecordFound(findings, found);

  const std::vector<DatGameCount> counts = CountGames(catalog, findings);
  ASSERT_EQ(counts.size(), 3u);
  // Roms are numbered through the DAT: a to d are 0 to 3, e is 4, the nodumps f and g are 5 and 6,
  // h is 7. "whole" and "with nodump" are had, "part" lacks d and "absent" lacks h; "nodump only"
  // and "no rom" are not counted, which leaves 2 of 4.
  EXPECT_EQ(HaveLine(counts[0]), "Have 2 of 4 games in First\n");
  EXPECT_EQ(HaveLine(counts[1]), "Have 0 of 1 games in second.dat\n");
  EXPECT_EQ(HaveLine(counts[2]), "Have 0 of 0 games in Two\n");
  EXPECT_EQ(MissingGamesText(catalog, findings), "part\nabsent\nx\n");
}

TEST(DatFindings, AFixdatReadBackGivesTheMissingGamesWithTheirRomsAsTheSourceHadThem) {
  Result<std::vector<DatFile>> real =
      LoadDatFile(VORN_REALDATA_DIR
                  "/dats/Nintendo - Super Nintendo Entertainment System (20240317-134803).dat");
  if (!real.ok()) GTEST_SKIP() << "the real DAT files are missing: " << real.status().message();
  std::vector<DatFile> dats = std::move(*real);
  dats.push_back(
      Read("game ( comment \"A <b> & \\\"c\\\"\" rom ( crc 00000001 x\tY ) )\n"
           "game ( name \"Latin-1 \xE9\" rom ( name \"r\xE9.bin\" crc 2 1bad 3 ) )\n",
           "text.dat"));
  const DatCatalog catalog = MakeDatCatalog(std::move(dats));
  DatFindings findings = NothingFound(catalog);
  // Every third game missing.
  FindGames(catalog, findings, 0,
            [&](const DatGame& game) { return (&game - catalog.dats[0].games.data()) % 3 != 0; });

  const std::string fixdat = FixdatText(catalog, findings);
  Result<DatFile> back = ReadDat(fixdat, DatOrigin{"fixdat.dat", "fixdat.dat"});
  ASSERT_TRUE(back.ok()) << back.status().message();
  EXPECT_EQ(back->name, "Nintendo - Super Nintendo Entertainment System (fixdat)");

  // Collected with the same tests and in the same order as FixdatText uses, so that entry g here
  // pairs with game g of the DAT read back.
  std::vector<std::pair<uint32_t, const DatGame*>> missing;
  for (uint32_t d = 0; d < catalog.dats.size(); ++d) {
    for (const DatGame& game : catalog.dats[d].games) {
      if (GameIsCounted(catalog.dats[d], game) &&
          !GameIsFoundWhole(findings, d, catalog.dats[d], game)) {
        missing.emplace_back(d, &game);
      }
    }
  }
  // 1318 games come from the real DAT and 2 from the text DAT, where nothing was marked as found.
  ASSERT_EQ(missing.size(), 1318u + 2u);
  ASSERT_EQ(back->games.size(), missing.size());
  // Counts the names with an ampersand, so that the check after the loop proves the real data did
  // exercise the escaping.
  size_t ampersands = 0;
  // Leaves out the last two games, those of the text DAT: their text changes on the way through
  // the fixdat, so they are checked one by one below. Adding 2 on the left avoids an unsigned
  // subtraction.
  for (size_t g = 0; g + 2 < missing.size(); ++g) {
    const DatFile& source = catalog.dats[missing[g].first];
    const DatGame& want = *missing[g].second;
    const DatGame& got = back->games[g];
    ASSERT_EQ(got.name, want.name);
    ampersands += got.name.find('&') != got.name.npos;
    EXPECT_EQ(got.description, want.description);
    ASSERT_EQ(got.rom_count, want.rom_count);
    for (uint32_t r = 0; r < want.rom_count; ++r) {
      const std::vector<RomAttribute> a = RomAttributes(RomsOf(source, want)[r]);
      const std::vector<RomAttribute> b = RomAttributes(RomsOf(*back, got)[r]);
      ASSERT_EQ(a.size(), b.size());
      for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].key, b[i].key);
        EXPECT_EQ(a[i].value, b[i].value);
      }
    }
  }
  EXPECT_GT(ampersands, 0u);
  // The games of the text DAT: XML's special characters escaped, a name
  // that is not UTF-8 taken as Latin-1, a key that is no XML name left out.
  const DatGame& special = back->games[back->games.size() - 2];
  // The source game has no name, only a comment, and the reader is expected to take that as the
  // name.
  EXPECT_EQ(special.name, "A <b> & \"c\"");
  // The tab parts the key x from its value Y, so the rom has two attributes, crc and x.
  EXPECT_EQ(RomAttributes(RomsOf(*back, special)[0]).size(), 2u);
  EXPECT_EQ(RomAttributes(RomsOf(*back, special)[0])[1].value, "Y");
  const DatGame& latin = back->games.back();
  EXPECT_EQ(latin.name, "Latin-1 \xC3\xA9");
  EXPECT_EQ(RomsOf(*back, latin)[0].name, "r\xC3\xA9.bin");
  // Only name and crc are left: "1bad" starts with a digit and cannot be an XML name.
  EXPECT_EQ(RomAttributes(RomsOf(*back, latin)[0]).size(), 2u);
}

TEST(DatFindings, AFixdatOfNothingMissingHoldsAHeaderAndNoGame) {
  std::vector<DatFile> dats;
  dats.push_back(
      Read("<datafile><header><name>A &amp; B</name></header>"
           "<game name='g'><rom crc='1'/></game></datafile>",
           "a.dat"));
  const DatCatalog catalog = MakeDatCatalog(std::move(dats));
  DatFindings findings = NothingFound(catalog);
  const DatRomRef all[] = {{0, 0}};
  RecordFound(findings, all);
  // The name's "&amp;" is decoded on reading and escaped again on writing, so it must come out
  // escaped once, not twice.
  EXPECT_EQ(FixdatText(catalog, findings),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datafile>\n\t<header>\n"
            "\t\t<name>A &amp; B (fixdat)</name>\n\t\t<description>A &amp; B (fixdat)"
            "</description>\n\t</header>\n</datafile>\n");
  EXPECT_EQ(MissingGamesText(catalog, findings), "");
}

}  // namespace
}  // namespace vorn

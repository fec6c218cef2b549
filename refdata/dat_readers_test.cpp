/*
 * Tests the reading of DATs from bytes, files and ZIP archives: what is kept of games and roms,
 * what is refused and with which exact message. Small documents go straight through ReadDat, while
 * real files and archives go through LoadDatFile; tests on real files are skipped where those are
 * absent. Several tests guard the XML side, where entities must neither bring in other files nor
 * grow without bound. They compare process-wide figures (refused loads, bytes read, peak memory)
 * before and after, so other work done between the two readings would count as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "refdata/dat_load.h"
#include "refdata/dat_xml_reader.h"
#include "tests/support/archive_builders.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

const std::string kRealDats = VORN_REALDATA_DIR "/dats/";
const std::string kNoIntro = "Nintendo - Super Nintendo Entertainment System (20240317-134803).dat";

// One file stands for the whole folder: if it is there, the others are expected too.
bool HaveRealData() { return test::FileExists(kRealDats + "two.dat"); }

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, and that
// has to be the test itself.
#define SKIP_WITHOUT_REAL_DATA()                                      \
  if (!HaveRealData())                                                \
  GTEST_SKIP() << "the real DAT files are missing from " << kRealDats \
               << " (shared/realdata beside the project)"

// On failure gives an empty DatFile, so the test records the message and goes on to its other
// checks.
DatFile ReadOk(const std::string& bytes, const std::string& file_name = "test.dat") {
  Result<DatFile> dat = ReadDat(bytes, DatOrigin{file_name, file_name});
  EXPECT_TRUE(dat.ok()) << dat.status().message();
  return dat.ok() ? std::move(*dat) : DatFile();
}

// Writes two digits per byte, the high half first: 0xAF gives 'a' (0xAF >> 4 is 10) and then 'f'.
// The result is lower case, however the DAT wrote the digest.
std::string Hex(const auto& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

TEST(DatReaders, ReadEveryRealDatWithItsGamesRomsAndName) {
  SKIP_WITHOUT_REAL_DATA();
  struct Case {
    std::string file;
    size_t games;
    size_t roms;
    std::string name;
  };
  // Games and roms are counted apart because they differ: the first file has 3953 roms in 3952
  // games, so some game holds more than one. "two.dat" shows that a DAT without games still reads.
  const Case cases[] = {
      {kNoIntro, 3952, 3953, "Nintendo - Super Nintendo Entertainment System"},
      {"Nintendo - Super Nintendo Entertainment System (Parent-Clone) (20240317-134803).dat", 4110,
       4111, "Nintendo - Super Nintendo Entertainment System (Parent-Clone)"},
      {"libretro-database-snes.dat", 3851, 3851, "Nintendo - Super Nintendo Entertainment System"},
      {"one.dat", 14, 24, "One"},
      {"two.dat", 0, 0, "Two"},
      {"headered.dat", 6, 6, "Headered"},
      {"headerless.dat", 6, 6, "Headerless"},
  };
  // The counter runs for the whole process and other tests raise it, so only the difference says
  // something about these files.
  const uint64_t loads_before = RefusedXmlLoads();
  for (const Case& c : cases) {
    Result<std::vector<DatFile>> dats = LoadDatFile(kRealDats + c.file);
    ASSERT_TRUE(dats.ok()) << dats.status().message();
    ASSERT_EQ(dats->size(), 1u) << c.file;
    const DatFile& dat = dats->front();
    EXPECT_EQ(dat.games.size(), c.games) << c.file;
    EXPECT_EQ(dat.roms.size(), c.roms) << c.file;
    EXPECT_EQ(dat.name, c.name) << c.file;
  }
  // The Parent-Clone DAT names its DTD on the web: the parser never even asked
  // for it.
  EXPECT_EQ(RefusedXmlLoads(), loads_before);
}

TEST(DatReaders, KeepWhatEachRealDatListsOfItsRoms) {
  SKIP_WITHOUT_REAL_DATA();
  Result<std::vector<DatFile>> no_intro = LoadDatFile(kRealDats + kNoIntro);
  ASSERT_TRUE(no_intro.ok());
  const DatFile& snes = no_intro->front();
  // 74 names hold a bare "&" and none holds "&amp;", so the entities were decoded, and none of
  // these names was left half done.
  EXPECT_EQ(std::count_if(snes.games.begin(), snes.games.end(),
                          [](const DatGame& g) { return g.name.find('&') != g.name.npos; }),
            74);
  EXPECT_EQ(std::count_if(snes.games.begin(), snes.games.end(),
                          [](const DatGame& g) { return g.name.find("&amp;") != g.name.npos; }),
            0);
  const DatRom& first = snes.roms.front();
  EXPECT_EQ(first.name, "'96 Zenkoku Koukou Soccer Senshuken (Japan).sfc");
  EXPECT_EQ(first.size, 1572864u);
  EXPECT_EQ(first.crc32, 0x05fbb855u);
  EXPECT_EQ(Hex(*first.md5), "3369347f7663b133ce445c15200a5afa");
  EXPECT_EQ(Hex(*first.sha1), "005ccd8362dc41491f89f31fc9326a6688300e0c");
  EXPECT_EQ(Hex(*first.sha256), "b2229302c1561f8a7081534f3f27de0f130864cc7c585730ada4be9ced36df4d");
  // The serial has no field of its own in the checks above; it is reached through the list of
  // attributes, where it comes last of seven.
  std::vector<RomAttribute> attributes = RomAttributes(first);
  ASSERT_EQ(attributes.size(), 7u);
  EXPECT_EQ(attributes[6].key, "serial");
  EXPECT_EQ(attributes[6].value, "AY2J");
  EXPECT_EQ(snes.games.front().description, "'96 Zenkoku Koukou Soccer Senshuken (Japan)");

  Result<std::vector<DatFile>> libretro = LoadDatFile(kRealDats + "libretro-database-snes.dat");
  ASSERT_TRUE(libretro.ok());
  const DatFile& text = libretro->front();
  EXPECT_EQ(text.games.front().name, "'96 Zenkoku Koukou Soccer Senshuken (Japan)");
  // This file lists only CRCs. What it leaves out has to stay absent: a size read as 0 would shut
  // out every real dump.
  EXPECT_TRUE(std::all_of(text.roms.begin(), text.roms.end(), [](const DatRom& rom) {
    return rom.crc32 && !rom.size && rom.name.empty();
  }));

  Result<std::vector<DatFile>> headered = LoadDatFile(kRealDats + "headered.dat");
  ASSERT_TRUE(headered.ok());
  const DatRom& allpads = headered->front().roms.front();
  // A rom may also do without a CRC-32; its size and MD5 are then what is left to compare.
  EXPECT_FALSE(allpads.crc32);
  EXPECT_EQ(allpads.size, 32784u);
  EXPECT_EQ(Hex(*allpads.md5), "dd0b01b99083da35b096da7818223802");
  Result<std::vector<DatFile>> headerless = LoadDatFile(kRealDats + "headerless.dat");
  ASSERT_TRUE(headerless.ok());
  // Checks the last rom, which is right only if the file was read to its end.
  EXPECT_EQ(Hex(*headerless->front().roms.back().sha1), "2f2f061ee81bafb4c48b83993a56969012162d68");
}

TEST(DatReaders, XmlDecodesEntitiesAndKeepsNodumpAndPartialRoms) {
  // One document with many cases: a <machine> is a game as much as a <game> is, a <disk> is no
  // rom, and the third game has its description after its roms.
  const DatFile dat = ReadOk(R"dat(<?xml version="1.0"?>
<!DOCTYPE datafile [ <!ENTITY maker "Big &amp; Small"> ]>
<datafile>
  <header><name>  Tiles &lt;&#x41;&gt;  </name></header>
  <machine name="&maker; Game">
    <description>A &quot;quoted&quot; game</description>
    <rom name="a.bin" size="16" crc="ABCDEF01" status="nodump" region="x"/>
    <rom name="b.bin" crc="ABCDEF02"/>
    <rom name="c.bin" sha1="FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF" md5="" />
    <disk name="d" sha1="ffffffffffffffffffffffffffffffffffffffff"/>
  </machine>
  <game name="plain"/>
  <game name="Plain">
    <rom name="Plain (Alt).sfc" crc="1"/>
    <rom name="Plain.sfc" crc="2"/>
    <description>Plain</description>
  </game>
</datafile>
)dat");
  // The spaces at both ends are dropped, and &#x41; is the character "A".
  EXPECT_EQ(dat.name, "Tiles <A>");
  ASSERT_EQ(dat.games.size(), 3u);
  // The entity's own text holds "&amp;", so two steps are needed: &maker; becomes "Big &amp;
  // Small", and that becomes "Big & Small".
  EXPECT_EQ(dat.games[0].name, "Big & Small Game");
  EXPECT_EQ(dat.games[0].description, "A \"quoted\" game");
  // A game without roms is kept, and the game after it still gets its own roms.
  EXPECT_EQ(dat.games[1].rom_count, 0u);
  EXPECT_EQ(dat.games[2].name, "Plain");
  EXPECT_EQ(dat.games[2].description, "Plain");
  // Three roms of the machine and two of "Plain"; counting the disk would make six. The roms of
  // all games lie in one list, so those of "Plain" start at index 3.
  ASSERT_EQ(dat.roms.size(), 5u);
  EXPECT_EQ(dat.roms[3].name, "Plain (Alt).sfc");
  EXPECT_EQ(dat.roms[4].name, "Plain.sfc");
  EXPECT_TRUE(dat.roms[0].nodump);
  EXPECT_EQ(dat.roms[0].size, 16u);
  // This is 2^64 - 1, the largest size that 64 bits hold. The test of refused files has the number
  // one above it.
  EXPECT_EQ(ReadOk("<datafile><game name='a'><rom size='18446744073709551615'/></game></datafile>")
                .roms[0]
                .size,
            18446744073709551615u);
  EXPECT_EQ(dat.roms[0].crc32, 0xABCDEF01u);
  // "region" means nothing to the reader, yet it is kept as the rom's last attribute.
  EXPECT_EQ(RomAttributes(dat.roms[0]).back().value, "x");
  // The rom before this one is a nodump; the mark must not carry over to the next.
  EXPECT_FALSE(dat.roms[1].nodump);
  EXPECT_FALSE(dat.roms[1].size);
  EXPECT_FALSE(dat.roms[2].crc32);
  EXPECT_FALSE(dat.roms[2].md5);  // listed empty: lists nothing
  EXPECT_EQ(Hex(*dat.roms[2].sha1), std::string(40, 'f'));
}

TEST(DatReaders, GiveBackEveryAttributeOfARomAsTheSourceWroteIt) {
  using Attributes = std::vector<std::pair<std::string, std::string>>;
  // Copies keys and values into strings, so that whole lists compare by content and in order.
  auto attributes_of = [](const DatRom& rom) {
    Attributes attributes;
    for (const RomAttribute& attribute : RomAttributes(rom)) {
      attributes.emplace_back(attribute.key, attribute.value);
    }
    return attributes;
  };
  const std::string md5 = "0123456789abcdef0123456789abcdef";
  // Mixes upper and lower case on purpose: a value written anew from the parsed bytes would come
  // out in one case and fail the comparison.
  const std::string sha1 = "FFFFFFFFFFffffffffff0000000000AAAAAAAAAA";
  const std::string sha256 = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
  // Each value would change if it were rebuilt from its number: size "007" would become "7", and
  // the CRC "5fbb855" would gain a leading zero. XML tells "crc" from "CRC", so one rom may list
  // both, and both come back.
  const DatFile xml = ReadOk("<datafile><game name='g'><rom name='a' crc='ABCDEF01' md5='" + md5 +
                             "' sha1='" + sha1 + "' sha256='" + sha256 +
                             "' size='007'/><rom name='b' crc='5fbb855' CRC='0000000a' md5='' "
                             "MD5='" +
                             md5 + "'/></game></datafile>");
  ASSERT_EQ(xml.roms.size(), 2u);
  EXPECT_EQ(attributes_of(xml.roms[0]), (Attributes{{"name", "a"},
                                                    {"crc", "ABCDEF01"},
                                                    {"md5", md5},
                                                    {"sha1", sha1},
                                                    {"sha256", sha256},
                                                    {"size", "007"}}));
  EXPECT_EQ(
      attributes_of(xml.roms[1]),
      (Attributes{
          {"name", "b"}, {"crc", "5fbb855"}, {"CRC", "0000000a"}, {"md5", ""}, {"MD5", md5}}));
  // The byte 0x01 has to come through as plain data, even at the start of a value or twice in a
  // row. This is a text DAT because XML 1.0 does not allow that character.
  const DatFile text =
      ReadOk("game ( name g rom ( name \"\x01n\" crc 0000000A serial \x01\x01x ) )");
  ASSERT_EQ(text.roms.size(), 1u);
  EXPECT_EQ(text.roms[0].name, "\x01n");
  EXPECT_EQ(attributes_of(text.roms[0]),
            (Attributes{{"name", "\x01n"}, {"crc", "0000000A"}, {"serial", "\x01\x01x"}}));
}

TEST(DatReaders, TextReadsBareAndQuotedTokensAndSkipsWhatItDoesNotKnow) {
  // The lines mix what the format allows: unknown keys with nested blocks, blocks that close on
  // the line of their last value, and a game whose name follows its rom.
  const DatFile dat = ReadOk(R"dat(clrmamepro (
	name "Text \"DAT\""
	version 1 author me
	extra ( nested ( deep ) )
)
emulator ( name ignored )
game (
	comment "Only a comment"
	genre Action
	rom ( crc 5fbb855 )
)
game ( name bare description "Its (description)" sample x.wav
	rom ( name a.bin size 4 crc DEADBEEF md5 0123456789ABCDEF0123456789abcdef flags nodump )
	disk ( name d sha1 0000000000000000000000000000000000000000 )
	rom ( name "b c.bin" size 5 crc 00000001 region ( a b ) baddump ) )
resource ( name bios rom ( name bios.rom size 1 crc 1 nodump ) )
game ( rom ( name late.bin crc 1 ) name late description late )
)dat");
  EXPECT_EQ(dat.name, "Text \"DAT\"");
  // Three "game" blocks and the "resource" block count. The "emulator" block is skipped with
  // everything in it.
  ASSERT_EQ(dat.games.size(), 4u);
  // This game has no name, so its comment takes that place.
  EXPECT_EQ(dat.games[0].name, "Only a comment");
  // Seven digits are filled up on the left, so 5fbb855 is 0x05fbb855.
  EXPECT_EQ(dat.roms[0].crc32, 0x05fbb855u);
  EXPECT_FALSE(dat.roms[0].size);
  EXPECT_EQ(dat.games[1].name, "bare");
  // A parenthesis inside quotes is text and opens no block.
  EXPECT_EQ(dat.games[1].description, "Its (description)");
  // The disk between the two roms is not counted, and the roms after it are still found.
  ASSERT_EQ(dat.games[1].rom_count, 2u);
  EXPECT_TRUE(dat.roms[1].nodump);
  EXPECT_EQ(Hex(*dat.roms[1].md5), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(dat.roms[2].name, "b c.bin");
  // "baddump" is another mark than "nodump" and must not be taken for it.
  EXPECT_FALSE(dat.roms[2].nodump);
  // A word without a value is still listed, with the word as its key.
  EXPECT_EQ(RomAttributes(dat.roms[2]).back().key, "baddump");
  EXPECT_EQ(dat.games[2].name, "bios");
  // Here "nodump" stands as a bare word and not after "flags"; both forms count.
  EXPECT_TRUE(dat.roms[3].nodump);
  EXPECT_EQ(dat.games[3].name, "late");  // named after its rom
  EXPECT_EQ(dat.games[3].description, "late");
}

TEST(DatReaders, TheFileNameNamesADatWhoseHeaderHasNone) {
  EXPECT_EQ(ReadOk("<datafile><game name='g'/></datafile>", "mine.dat").name, "mine.dat");
  // A name of nothing but white space counts as no name.
  EXPECT_EQ(ReadOk("<datafile><header><name> </name></header></datafile>", "x.xml").name, "x.xml");
  EXPECT_EQ(ReadOk("game ( name g rom ( crc 1 ) )", "plain.dat").name, "plain.dat");
}

TEST(DatReaders, RefuseWhatIsNoDatWithWhatIsWrongAndTheLine) {
  // In plain text lol3 comes to 3000 characters (3 times 10 three times over), yet the message
  // expected below puts it above 4096. So the reader's count is not just the length of the final
  // text.
  const std::string billion_laughs = R"dat(<?xml version="1.0"?>
<!DOCTYPE datafile [
 <!ENTITY lol "lol">
 <!ENTITY lol1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
 <!ENTITY lol2 "&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;">
 <!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">
 <!ENTITY lol4 "&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;">
 <!ENTITY lol5 "&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;">
 <!ENTITY lol6 "&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;">
 <!ENTITY lol7 "&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;">
 <!ENTITY lol8 "&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;">
 <!ENTITY lol9 "&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;">
]>
<datafile><game name="&lol9;"/></datafile>
)dat";
  struct Case {
    std::string bytes;
    std::string detail;
  };
  // The details are compared word for word, line number included. A text block or quote that is
  // cut off is reported on the line where it began, an unfinished XML document on the line where
  // it ends. The CRC with nine digits is one digit too long for 32 bits.
  const Case cases[] = {
      {"", "the file is empty"},
      {" \r\n\t", "the file holds only white space"},
      {"just some words",
       "\"just\" on line 1 is not followed by \"(\" as a block such as game ( ... ) begins"},
      {"<html><body>not a DAT</body></html>",
       "the document is a <html>, not a <datafile> on line 1"},
      {"<datafile>\n<game name='a'>\n</datafile>", "mismatched tag on line 3"},
      {"<datafile>\n<game name='a'>\n<rom name='r' crc='1'/>", "no element found on line 3"},
      {"<datafile><game name='a'><rom size='12k'/></game></datafile>",
       "the size \"12k\" of a rom is not a number on line 1"},
      {"<datafile><game name='a'><rom size='18446744073709551616'/></game></datafile>",
       "the size \"18446744073709551616\" of a rom is not a number on line 1"},
      {"<datafile><game name='a'><rom crc='123456789'/></game></datafile>",
       "the CRC-32 \"123456789\" of a rom is not a digest in hexadecimal on line 1"},
      {"<datafile>\n<game><rom crc='1'/></game></datafile>", "a game has no name on line 2"},
      // The parser stops at a byte that its encoding has no character for,
      // and only prints why.
      {"<?xml version='1.0' encoding='ISO-8859-11'?>\n<datafile><game name='a'/>"
       "<game name='\xFF'/><game name='c'/></datafile>",
       "the text holds bytes that are no characters of its encoding on line 2"},
      // Where libxml2 meets such a byte while it converts text ahead of the
      // parse, it only says so and goes on with the text behind it.
      {std::string("<?xml version=\"1.0\" encoding=\"ISO-885911\"?><datafile>\xbe\xbe") +
           std::string(26, 'A') + "'" + std::string(10, 'A') + "<game name=\"\xe9t" +
           std::string(26, '\xb0') + std::string(200, '\xfb') + "\xff\"></game></datafile>",
       "the text holds bytes that are no characters of its encoding on line 1"},
      {billion_laughs, "the entity lol3 expands to more than 4096 bytes on line 6"},
      {"<!DOCTYPE datafile SYSTEM \"http://example.org/datafile.dtd\">\n"
       "<datafile><game name='a'><description>&undeclared;</description></game></datafile>",
       "the entity &undeclared; is not declared in the file, and nothing outside it is ever read "
       "on line 2"},
      {"clrmamepro ( name x )\ngame (\n\tname \"cut\"\n\trom ( name a size 1 crc 1 )\n",
       "the file ends inside the game block begun on line 2"},
      {"game (\n\tname \"cut", "the file ends inside the quoted text begun on line 2"},
      {"game ( name \"two\nlines\" )", "the quoted text begun on line 1 is not closed on its line"},
      {"game ( name a ) )", "a \")\" on line 1 closes no block"},
      {std::string("game ( name a\0 )", 16),
       "the file holds a NUL byte on line 1, so it is no text"},
      {"game ( rom ( crc 1 ) )", "a game has no name (the game block begun on line 1)"},
  };
  // Capturing spans the whole loop, so one check at the end covers everything that any of the
  // cases might print.
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    Result<DatFile> dat = ReadDat(c.bytes, DatOrigin{"bad.dat", "bad.dat"});
    ASSERT_FALSE(dat.ok()) << c.detail;
    EXPECT_EQ(dat.status().message(), "Could not read DAT file bad.dat: " + c.detail + "\n");
    // Keeps a refusal from coming only after the work is done: the entity case would otherwise
    // expand to 3 * 10^9 characters.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.detail;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the parser printed nothing
}

// Everything that a DAT read, or its failure, shows: where the bytes of a file
// would be if they had been read.
std::string EverythingShown(const Result<DatFile>& dat) {
  if (!dat.ok()) return dat.status().message();
  std::string shown = dat->name;
  for (const DatGame& game : dat->games) shown.append(game.name).append(game.description);
  for (const DatRom& rom : dat->roms) shown.append(rom.attributes);
  return shown;
}

TEST(DatReaders, NeverReadAFileThatAnEntityNames) {
  test::TempDir dir;
  // Large enough that reading it would show among the bytes this process read.
  std::string secret_text;
  while (secret_text.size() < 65536) secret_text += "SECRET-5f3a9c ";
  const std::string secret = dir / "secret.txt";
  const std::string declarations = dir / "decls.dtd";
  test::WriteFile(secret, secret_text);
  test::WriteFile(declarations, "<!ENTITY e \"SECRET-5f3a9c\">");
  // Done before the figures below are taken, so that what the parser reads or sets up on first use
  // is not blamed on the cases.
  ASSERT_TRUE(ReadDat("<datafile/>", DatOrigin{"x.dat", "x.dat"}).ok());  // the parser set up
  const long long read_before = test::BytesReadSoFar();
  const uint64_t loads_before = RefusedXmlLoads();
  // Looks for the marker in each result, success or failure, since an error message could also
  // give file content away.
  auto read = [&](const std::string& bytes) {
    Result<DatFile> dat = ReadDat(bytes, DatOrigin{"x.dat", "x.dat"});
    EXPECT_EQ(EverythingShown(dat).find("SECRET"), std::string::npos) << bytes;
    return dat;
  };

  // The places from which entity text would reach the result: a game's name, a description, the
  // DAT's name and a rom's attribute.
  const std::string uses[] = {
      "<game name='&e;'/>",
      "<game name='g'><description>&e;</description></game>",
      "<header><name>&e;</name></header>",
      "<game name='g'><rom name='r' crc='1' serial='&e;'/></game>",
  };
  // Two kinds, three targets and four uses make 24 documents. The absent file must fail with the
  // same message as the one that exists, so the answer does not show whether a file is there.
  for (const std::string& kind : {std::string("SYSTEM"), std::string("PUBLIC \"-//x//y//EN\"")}) {
    for (const std::string& target : {secret, "file://" + secret, dir / "absent.txt"}) {
      for (const std::string& use : uses) {
        Result<DatFile> dat = read("<!DOCTYPE datafile [ <!ENTITY e " + kind + " \"" + target +
                                   "\"> ]>\n<datafile>" + use + "</datafile>");
        ASSERT_FALSE(dat.ok());
        EXPECT_EQ(dat.status().message(),
                  "Could not read DAT file x.dat: the document declares the external entity e "
                  "(SYSTEM \"" +
                      target + "\"), and nothing outside the file is ever read on line 1\n");
      }
    }
  }
  struct Case {
    std::string bytes;
    std::string detail;  // empty: the DAT reads
  };
  const Case cases[] = {
      // A parameter entity that would bring in declarations from a local file.
      {"<!DOCTYPE datafile [ <!ENTITY % p SYSTEM \"" + declarations +
           "\"> %p; ]>\n<datafile><game name='&e;'/></datafile>",
       "the document declares the external entity p (SYSTEM \"" + declarations +
           "\"), and nothing outside the file is ever read on line 1"},
      {"<!DOCTYPE datafile [ <!NOTATION n SYSTEM \"x\"> <!ENTITY e SYSTEM \"" + secret +
           "\" NDATA n> ]>\n<datafile/>",
       "the document declares the external entity e (SYSTEM \"" + secret +
           "\"), and nothing outside the file is ever read on line 1"},
      // A DTD on disk that declares the entity is never read.
      {"<!DOCTYPE datafile SYSTEM \"" + declarations +
           "\">\n<datafile><game name='&e;'/></datafile>",
       "the entity &e; is not declared in the file, and nothing outside it is ever read on "
       "line 2"},
      // An XInclude is an element like any other that the reader skips.
      {"<datafile xmlns:xi='http://www.w3.org/2001/XInclude'><game name='g'>"
       "<description><xi:include href='" +
           secret + "' parse='text'/></description></game></datafile>",
       ""},
  };
  for (const Case& c : cases) {
    Result<DatFile> dat = read(c.bytes);
    if (c.detail.empty()) {
      EXPECT_TRUE(dat.ok()) << dat.status().message();
    } else {
      ASSERT_FALSE(dat.ok()) << c.detail;
      EXPECT_EQ(dat.status().message(), "Could not read DAT file x.dat: " + c.detail + "\n");
    }
  }
  // Nothing was even asked of the parser's loader, and no file was read.
  EXPECT_EQ(RefusedXmlLoads(), loads_before);
  // A negative figure means that the system does not tell. Otherwise the limit lies far below the
  // 65536 bytes of the secret file, so reading that file even once would show.
  if (read_before >= 0) {
    EXPECT_LT(test::BytesReadSoFar() - read_before, 4096);
  }
}

// The loader behind every file the XML parser would open refuses them all
// once a DAT has been read: even a parse that asks for its DTD and for
// external entities (which the reader never does) gets nothing.
TEST(DatReaders, TheXmlParserOpensNothingOnceADatWasRead) {
  test::TempDir dir;
  test::WriteFile(dir / "secret.txt", "SECRET-5f3a9c");
  test::WriteFile(dir / "decls.dtd", "<!ENTITY f \"SECRET-5f3a9c\">");
  // This read has to come first, since the refusing loader is in place only after a DAT has been
  // read.
  ASSERT_TRUE(ReadDat("<datafile/>", DatOrigin{"x.dat", "x.dat"}).ok());
  const uint64_t loads_before = RefusedXmlLoads();
  const std::string document = "<!DOCTYPE d SYSTEM \"" + (dir / "decls.dtd") +
                               "\" [ <!ENTITY e SYSTEM \"" + (dir / "secret.txt") +
                               "\"> ]>\n<d>&e;</d>";
  // Calls libxml2 directly, past the reader. NOENT puts the text of entities in their place and
  // DTDLOAD asks for the external DTD; the other two flags only keep the parser quiet.
  xmlDocPtr doc =
      xmlReadMemory(document.data(), static_cast<int>(document.size()), "x.xml", nullptr,
                    XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  std::string text;
  // Either outcome will do: the parse may fail or give a document with a gap. Without a document
  // `text` stays empty, and the count of refusals below still has to hold.
  if (doc != nullptr) {
    // libxml2 returns a copy that the caller owns, which is why it goes back through xmlFree
    // before the document is freed.
    xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(doc));
    if (content != nullptr) text = reinterpret_cast<const char*>(content);
    xmlFree(content);
    xmlFreeDoc(doc);
  }
  EXPECT_EQ(text.find("SECRET"), std::string::npos);
  // At least two and not exactly two, because the parser may ask for the same file more than once.
  EXPECT_GE(RefusedXmlLoads(), loads_before + 2);  // the DTD and the entity
}

// The peak resident memory of this process so far, in KiB; -1 where the
// system does not say.
long long PeakMemoryKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The prefix is six characters long. stoll skips the blanks after it and stops at the unit, so
    // "VmHWM:   10240 kB" gives 10240. Where the file does not exist, the loop does not run at
    // all.
    if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6));
  }
  return -1;
}

TEST(DatReaders, RefuseEntityBombsQuicklyInLittleMemory) {
  // Ten entities, each ten times the one before (lol0 is "lol"), declared in
  // that order or the other way round.
  auto laughs = [](bool backwards) {
    std::vector<std::string> declarations{"<!ENTITY lol0 \"lol\">\n"};
    for (int i = 1; i <= 9; ++i) {
      std::string value;
      // Ten references to the entity before: lol1 stands for 30 characters, lol2 for 300, and lol9
      // for 3 * 10^9.
      for (int j = 0; j < 10; ++j) value += "&lol" + std::to_string(i - 1) + ";";
      declarations.push_back("<!ENTITY lol" + std::to_string(i) + " \"" + value + "\">\n");
    }
    // Now lol9 comes first and names entities that are not yet declared. XML allows that, and its
    // size cannot be known while its own line is read.
    if (backwards) std::reverse(declarations.begin(), declarations.end());
    std::string doctype = "<!DOCTYPE datafile [\n";
    for (const std::string& declaration : declarations) doctype += declaration;
    return doctype;
  };
  auto times = [](const std::string& text, int count) {
    std::string repeated;
    for (int i = 0; i < count; ++i) repeated += text;
    return repeated;
  };
  // At 4000 characters the entity stays under the limit of 4096 for a single one, so these cases
  // reach the limit on the whole document instead.
  const std::string big_entity =
      "<!DOCTYPE datafile [ <!ENTITY e \"" + std::string(4000, 'x') + "\"> ]>\n";
  struct Case {
    std::string bytes;
    std::string detail;
  };
  // In the third case 20000 uses take 60000 bytes of a document of about 64 KB but expand to 80
  // million, far above 8 times its size. As an attribute, 2000 uses make 8 million characters and
  // meet the same limit, while 20000 make 80 million and run into the parser's own limit on one
  // value first.
  const Case cases[] = {
      {laughs(false) + "]>\n<datafile><game name='g'><description>&lol9;</description></game>"
                       "</datafile>",
       "the entity lol3 expands to more than 4096 bytes on line 5"},
      // Counted once every entity is declared, before any is expanded.
      {laughs(true) + "]>\n<datafile><game name='&lol9;'/></datafile>",
       "the entity lol9 expands to more than 4096 bytes on line 2"},
      // Entities of a few KiB, used many times over.
      {big_entity + "<datafile><game name='g'><description>" + times("&e;", 20000) +
           "</description></game></datafile>",
       "the document's entities expand to more than 8 times its own size on line 2"},
      {big_entity + "<datafile><game name='" + times("&e;", 2000) + "'/></datafile>",
       "the document's entities expand to more than 8 times its own size on line 2"},
      {big_entity + "<datafile><game name='" + times("&e;", 20000) + "'/></datafile>",
       "an attribute's value is longer than the parser allows on line 2"},
      // Expanded by the parser while it reads the DTD, within its own limits.
      {laughs(true) + "<!ATTLIST game x CDATA \"&lol9;\">\n]>\n<datafile/>",
       "an entity refers to itself, or the document's entities expand too far on line 12"},
  };
  // Used only in the block below that sanitizer builds leave out, so without the attribute those
  // builds would warn.
  [[maybe_unused]] const long long peak_before = PeakMemoryKib();
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    Result<DatFile> dat = ReadDat(c.bytes, DatOrigin{"bomb.dat", "bomb.dat"});
    ASSERT_FALSE(dat.ok()) << c.detail;
    EXPECT_EQ(dat.status().message(), "Could not read DAT file bomb.dat: " + c.detail + "\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.detail;
  }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // (The sanitizers hold on to the memory that is freed, and show nothing.)
  if (peak_before >= 0) {
    // 32 << 10 KiB is 32 MiB. The peak never falls, so this measures only growth beyond the
    // highest point that earlier tests reached.
    EXPECT_LT(PeakMemoryKib() - peak_before, 32 << 10);
  }
#endif
}

TEST(DatReaders, ReadEveryDatMemberOfAZipAndTellFilesThatCannotBeOpened) {
  test::TempDir dir;
  const std::string pack = dir / "pack.zip";
  // Name and content are crossed on purpose: the ending, in either case, only picks the member,
  // and its first bytes choose the reader. So "second.xml" may hold a text DAT, and "readme.txt"
  // is passed over.
  test::WriteFile(pack, test::StoredZip({
                            {"readme.txt", "not a DAT"},
                            {"sets/First.DAT", "<datafile><game name='one'/></datafile>"},
                            {"second.xml", "game ( name two rom ( crc 2 ) )"},
                        }));
  Result<std::vector<DatFile>> dats = LoadDatFile(pack);
  ASSERT_TRUE(dats.ok()) << dats.status().message();
  ASSERT_EQ(dats->size(), 2u);
  // Neither DAT has a header name, so each is named after its member, without the folder "sets/".
  EXPECT_EQ((*dats)[0].name, "First.DAT");
  EXPECT_EQ((*dats)[0].games.front().name, "one");
  EXPECT_EQ((*dats)[1].name, "second.xml");
  // The source keeps the archive's path, so that a later message can say which of its members is
  // meant.
  EXPECT_EQ((*dats)[1].source, pack + " (second.xml)");

  // One member that cannot be read fails the whole archive, and the message names that member.
  test::WriteFile(dir / "bad.zip", test::StoredZip({{"a.dat", "<datafile>"}}));
  Result<std::vector<DatFile>> bad = LoadDatFile(dir / "bad.zip");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.status().message(), "Could not read DAT file " + (dir / "bad.zip") +
                                        " (a.dat): no element found on line 1\n");
  test::WriteFile(dir / "none.zip", test::StoredZip({{"a.txt", "x"}}));
  Result<std::vector<DatFile>> none = LoadDatFile(dir / "none.zip");
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.status().message(),
            "Could not read DAT file " + (dir / "none.zip") +
                ": the archive holds no DAT file (no member named *.dat or *.xml)\n");

  // A folder can be opened for reading on Linux and fails only at the first read, yet the user
  // gets the same message as for a file that is absent.
  for (const std::string& path : {dir / "absent.dat", dir.path()}) {
    Result<std::vector<DatFile>> unopened = LoadDatFile(path);
    ASSERT_FALSE(unopened.ok());
    EXPECT_EQ(unopened.status().message(), "Could not open DAT file " + path + "\n");
  }
}

}  // namespace
}  // namespace vorn

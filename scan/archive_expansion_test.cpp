// End-to-end tests of the archive listing: real archives made by real tools
// (zip, arj) or by the small stored-method builders below (LHA/LZH, RAR, and
// hostile ZIP archives that no well-behaved tool writes).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/archive_builders.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::FileExists;
using test::Member;
using test::ReadFile;
using test::RunResult;
using test::StoredLha;
using test::StoredRar;
using test::StoredZip;
using test::TempDir;
using test::WriteFile;

// ---- running the scanner ---------------------------------------------------

// Runs a real archiver in `directory`; the test cannot go on without it.
void Archive(const std::string& tool, const std::vector<std::string>& arguments,
             const std::string& directory) {
  // A name with a slash is taken as a path; only a bare name is searched for.
  std::string program = tool.find('/') != std::string::npos ? tool : test::FindProgram(tool);
  ASSERT_FALSE(program.empty()) << tool << " is not installed";
  RunResult result = test::RunProgram(program, arguments, directory);
  ASSERT_EQ(result.status, 0) << tool << ": " << result.output << result.errors;
}

// Runs the scanner in `directory`, so relative arguments such as -dir=roms start there. The
// caller's environment entries are placed after the VORNSCAN one.
RunResult Scan(const std::string& directory, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}) {
  std::vector<std::string> env = {"VORNSCAN="};
  env.insert(env.end(), environment.begin(), environment.end());
  return test::RunProgram(VORNSCAN_PROGRAM, arguments, directory, env);
}

// The one-line entry of a member that is recognised as no known system. Both names are padded with
// blanks and cut to 12 bytes: "L.BIN" gets seven blanks, and "Game v1.1.zip", 13 bytes long,
// becomes "Game v1.1.zi".
std::string Unknown(const std::string& archive, const std::string& member) {
  std::string a = (archive + std::string(12, ' ')).substr(0, 12);
  std::string m = (member + std::string(12, ' ')).substr(0, 12);
  return a + "  File=" + m + "  [UNKN/  /   ] [                              ]\n";
}

// The totals that end a listing. `files` counts plain files alone, `members` the listed files from
// archives, and `archives` also those that gave no member. The system counts are fixed at 0, so
// this fits only listings in which nothing is recognised.
std::string Summary(int files, int members, int archives) {
  return "\nExamined " + std::to_string(files) + " files along with " + std::to_string(members) +
         " files in " + std::to_string(archives) +
         " archives\n"
         "SNES: 0000   SGEN: 0000   GB  : 0000   N64 : 0000\n"
         "NES : 0000   PCE : 0000   SMS : 0000   GG  : 0000\n"
         "LYNX: 0000   COLC: 0000   2600: 0000   5200: 0000\n";
}

// Names in `directory` in byte order, or "<missing>".
std::vector<std::string> Entries(const std::string& directory) {
  // With an error code, opening a missing directory does not throw, so a test can tell "<missing>"
  // from an empty list.
  std::error_code error;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    names.push_back(entry.path().filename().string());
  }
  if (error) return {"<missing>"};
  // A directory iterator promises no order, and the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test a directory of its own, with an empty "tmp" for -temp and a "roms" folder to
// scan. The scratch directory is not made here, so that a test can first put something else in its
// place.
class ArchiveScan : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir((dir / "tmp").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir / "roms").c_str(), 0700), 0);
  }
  // The / binds tighter than the +, so the path is joined first and the option's name is put
  // before it.
  std::string Temp() const { return "-temp=" + dir / "tmp"; }
  std::string Scratch() const { return dir / "tmp/VORNINFO.XXX"; }
  TempDir dir;
};

// ---- tests -------------------------------------------------------------------

TEST_F(ArchiveScan, FullNamesHoldTheArchivePathAndTheMemberNameWhole) {
  WriteFile(dir / "roms/sets/Street Fighter II [Collection].zip",
            StoredZip({{"Street Fighter II Turbo (USA).sfc", "x"}, {"A.SMC", "y"}}));
  RunResult r = Scan(dir.path(), {"-zip", "-r", "-ns", "-fullnames", "-dir=roms", Temp()});
  EXPECT_EQ(r.status, 0);
  // The listing shows the square brackets of the file name as round ones, and the path starts
  // below -dir.
  const std::string archive = "sets/Street Fighter II (Collection).zip";
  const std::string rest = "  [UNKN/  /   ] [                              ]\n";
  // A.SMC is stored second but listed first, as members come in the order of their names. Its name
  // is still padded to 12 columns, while the longer one runs on uncut.
  EXPECT_EQ(r.output, archive + "  File=A.SMC       " + rest + archive +
                          "  File=Street Fighter II Turbo (USA).sfc" + rest);
}

// The archive names run against the order of kinds: a.rar would come first by name, yet it is
// expected after z.zip, so the two orders cannot be confused.
TEST_F(ArchiveScan, EveryKindListedInKindOrderBeforePlainFiles) {
  // The sources lie outside "roms", so the scan meets them only as members.
  WriteFile(dir / "src/GAME.SMC", std::string(1000, 'g'));
  WriteFile(dir / "src/NOTES.TXT", "notes");
  Archive("zip", {"-q", "../roms/z.zip", "GAME.SMC"}, dir / "src");
  Archive("arj", {"a", "-y", "../roms/b.arj", "NOTES.TXT"}, dir / "src");
  WriteFile(dir / "roms/c.lha", StoredLha({{"L.BIN", "lha member"}}));
  // The extension is in upper case here, as the kind must be found with case ignored.
  WriteFile(dir / "roms/d.LZH", StoredLha({{"LZ.BIN", "lzh member"}}));
  WriteFile(dir / "roms/a.rar", StoredRar({{"R.BIN", "rar member"}}));
  WriteFile(dir / "roms/plain.bin", "plain");
  std::string listing = Unknown("z.zip", "GAME.SMC") + Unknown("c.lha", "L.BIN") +
                        Unknown("d.LZH", "LZ.BIN") + Unknown("b.arj", "NOTES.TXT") +
                        Unknown("a.rar", "R.BIN");
  int archives = 5;
  // 7z is the last of the kinds, so its line is added at the end although "0.7z" sorts before the
  // other names. Without the tool, both the listing and the count simply go without it.
  if (!test::SevenZipProgram().empty()) {
    Archive(test::SevenZipProgram(), {"a", "-bd", "../roms/0.7z", "NOTES.TXT"}, dir / "src");
    listing += Unknown("0.7z", "NOTES.TXT");
    ++archives;
  } else {
    std::printf("no 7z archive tried: 7zz (Debian package 7zip) is not installed\n");
  }

  RunResult r = Scan(dir.path(), {"-allarc", "-dir=roms", Temp()});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.output.substr(0, listing.size()), listing) << r.output;
  EXPECT_NE(r.output.find("plain.bin", listing.size()), std::string::npos);
  // Each archive holds one member, so the same number serves for members and archives; plain.bin
  // is the one plain file.
  EXPECT_EQ(r.output.substr(r.output.find("\nExamined")), Summary(1, archives, archives));
  // An empty list also means that the run's own folder is gone, not just the extracted members.
  EXPECT_EQ(Entries(Scratch()), std::vector<std::string>{});
}

TEST_F(ArchiveScan, MembersKeepTheirBytes) {
  // The two-line form's checksum of a member equals that of the same bytes as
  // a plain file.
  std::string image(70000, '\0');
  // The i / 251 term shifts the pattern from block to block: byte 250 is 1750 mod 256 = 214, and
  // byte 251 is (1757 + 1) mod 256 = 222, where i * 7 alone would give 221.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + i / 251);
  WriteFile(dir / "roms/IMAGE.BIN", image);
  WriteFile(dir / "roms/IMAGE.RAR", StoredRar({{"IMAGE.BIN", image}}));
  RunResult r = Scan(dir.path(), {"-rar", "-l", "-f", "-ns", "-dir=roms", Temp()});
  EXPECT_EQ(r.status, 0);
  size_t first = r.output.find("Checksum=0x");
  ASSERT_NE(first, std::string::npos) << r.output;
  size_t second = r.output.find("Checksum=0x", first + 1);
  ASSERT_NE(second, std::string::npos) << r.output;
  // The 19 characters are the 11 of "Checksum=0x" and the eight that follow them.
  EXPECT_EQ(r.output.substr(first, 19), r.output.substr(second, 19));
  // The plain IMAGE.BIN must not be given a File= part, which belongs to archive members.
  EXPECT_EQ(r.output.find("IMAGE.BIN     File="), std::string::npos);
  // A search by rfind from position 0 can match only at the very start, so this checks how the
  // output begins. The tests below use the same form.
  EXPECT_EQ(r.output.rfind("IMAGE.RAR     File=IMAGE.BIN", 0), 0u) << r.output;
}

TEST_F(ArchiveScan, OneUnpackPerPatternFlatMembersAndExclusions) {
  WriteFile(dir / "src/GAME.SMC", "smc");
  WriteFile(dir / "src/README.TXT", "text");
  WriteFile(dir / "src/deep/er/LEVEL.SMC", "level");
  WriteFile(dir / "src/OTHER.BIN", "bin");
  // The -r option stores LEVEL.SMC under deep/er/, yet the expected lines name it without its
  // folders.
  Archive("zip", {"-qr", "../roms/Game v1.1.zip", "GAME.SMC", "README.TXT", "deep", "OTHER.BIN"},
          dir / "src");

  struct Case {
    std::vector<std::string> arguments;
    std::string listing;
    std::string summary;
  };
  // The first case gives *.smc twice and still expects each member once; OTHER.BIN, which no
  // pattern selects, is missing from it. The second selects the same three members, then -x takes
  // two of them out. In the third the archive is counted although none of its members is listed.
  const Case cases[] = {
      {{"*.smc", "*.txt", "*.smc"},
       Unknown("Game v1.1.zip", "GAME.SMC") + Unknown("Game v1.1.zip", "LEVEL.SMC") +
           Unknown("Game v1.1.zip", "README.TXT"),
       Summary(0, 3, 1)},
      {{"*.smc", "*.txt", "-x=*.txt", "-x=LEVEL*"},
       Unknown("Game v1.1.zip", "GAME.SMC"),
       Summary(0, 1, 1)},
      {{"-i"}, "", Summary(0, 0, 1)},  // -i takes unknown members back out
  };
  for (const Case& c : cases) {
    // Without -ns the summary follows the listing, so the member count is compared too.
    std::vector<std::string> arguments = {"-zip", "-dir=roms", Temp()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    RunResult r = Scan(dir.path(), arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, c.listing + c.summary) << c.arguments[0];
  }
  EXPECT_EQ(Entries(Scratch()), std::vector<std::string>{});
}

TEST_F(ArchiveScan, ArchiveIsAPlainFileOnlyWhileItsKindIsOffAndNestedOnesStayFiles) {
  // INNER.ZIP is a complete archive in itself, so a scan that opened nested archives would list
  // DEEP.BIN.
  WriteFile(dir / "roms/one.zip",
            StoredZip({{"IN.BIN", "x"}, {"INNER.ZIP", StoredZip({{"DEEP.BIN", "y"}})}}));
  // With -lha some archive kind is on, so the scratch directory is prepared, but one.zip is not of
  // that kind and must be listed like any other file.
  RunResult off = Scan(dir.path(), {"-lha", "-ns", "-dir=roms", Temp()});
  EXPECT_EQ(off.output.rfind("one.zip      ", 0), 0u) << off.output;
  EXPECT_EQ(off.output.find("File="), std::string::npos);
  RunResult on = Scan(dir.path(), {"-zip", "-ns", "-dir=roms", Temp()});
  // The whole output is compared, which leaves no room for a line about DEEP.BIN.
  EXPECT_EQ(on.output, Unknown("one.zip", "IN.BIN") + Unknown("one.zip", "INNER.ZIP"));
}

TEST_F(ArchiveScan, TempDirectoryMustExistAndScratchMustBePrivate) {
  WriteFile(dir / "roms/one.zip", StoredZip({{"IN.BIN", "x"}}));
  RunResult missing = Scan(dir.path(), {"-zip", "-dir=roms", "-temp=" + dir / "nowhere"});
  EXPECT_EQ(missing.status, 1);
  // The full output is this one message: the scan ends before anything is listed, and without a
  // summary.
  EXPECT_EQ(missing.output, "The temp directory " + dir / "nowhere" + " could not be located\n");

  // A link in the scratch directory's place, or a directory others may write.
  WriteFile(dir / "elsewhere/KEEP", "keep");
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), Scratch().c_str()), 0);
  RunResult linked = Scan(dir.path(), {"-zip", "-dir=roms", Temp()});
  EXPECT_EQ(linked.status, 1);
  EXPECT_EQ(linked.output, "Could not create/access " + Scratch() + "\n");
  // Had the scratch directory been emptied through the link, KEEP would have been deleted.
  EXPECT_TRUE(FileExists(dir / "elsewhere/KEEP"));
  // Removes the link itself, not the directory it points to, so that a real directory can take its
  // place.
  ASSERT_EQ(unlink(Scratch().c_str()), 0);

  ASSERT_EQ(mkdir(Scratch().c_str(), 0777), 0);
  // The mode given to mkdir is reduced by the umask, so chmod is needed to make the directory
  // writable by others for certain.
  ASSERT_EQ(chmod(Scratch().c_str(), 0777), 0);
  RunResult shared = Scan(dir.path(), {"-zip", "-dir=roms", Temp()});
  EXPECT_EQ(shared.status, 1);
  EXPECT_EQ(shared.output, "Could not create/access " + Scratch() + "\n");
}

TEST_F(ArchiveScan, StartUpEmptiesTheScratchDirectoryWithoutFollowingLinks) {
  WriteFile(dir / "roms/one.zip", StoredZip({{"IN.BIN", "x"}}));
  WriteFile(dir / "outside/TARGET", "keep");
  // The read-only mode is what the last check looks at: clearing it through the link in the
  // scratch directory would change this file, even if its content stayed the same.
  ASSERT_EQ(chmod((dir / "outside/TARGET").c_str(), 0444), 0);
  ASSERT_EQ(mkdir(Scratch().c_str(), 0700), 0);
  WriteFile(Scratch() + "/OLD.SMC", "stale");
  // A read-only leftover has to be removed as well, not reported as a failure.
  ASSERT_EQ(chmod((Scratch() + "/OLD.SMC").c_str(), 0444), 0);
  ASSERT_EQ(symlink((dir / "outside/TARGET").c_str(), (Scratch() + "/link").c_str()), 0);
  // WriteFile makes the missing folder, so SUBDIR comes into being with the file.
  WriteFile(Scratch() + "/SUBDIR/FILE", "stays");

  RunResult r = Scan(dir.path(), {"-zip", "-ns", "-dir=roms", Temp()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, Unknown("one.zip", "IN.BIN"));
  // A subdirectory that something else left stays; everything else is gone.
  EXPECT_EQ(Entries(Scratch()), std::vector<std::string>{"SUBDIR"});
  EXPECT_EQ(ReadFile(Scratch() + "/SUBDIR/FILE"), "stays");
  EXPECT_EQ(ReadFile(dir / "outside/TARGET"), "keep");
  struct stat st;
  ASSERT_EQ(stat((dir / "outside/TARGET").c_str(), &st), 0);
  // The mask drops the file type, which st_mode holds beside the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0444u);
}

// Extracts members whose names or links point out of the scratch directory and checks that files
// outside are neither written, read nor listed. The names are still listed, by their last part.
TEST_F(ArchiveScan, HostileMembersStayInsideTheScratchDirectory) {
  const std::string outside = dir / "outside";
  // The absolute path aims beside this file, and two of the links aim at the file itself, so its
  // content and the list of its folder show whether anything got through.
  WriteFile(outside + "/victim.smc", "original");
  // Entries with `true` are links, whose data is their target. "lnk" is followed by a member
  // beneath it, and the victim.smc link by a plain member of the same name, so either would land
  // outside if the link were put in place and followed.
  WriteFile(dir / "-d/-o.zip", StoredZip({{"../../../../up.smc", "up"},
                                          {outside + "/abs.smc", "abs"},
                                          {"lnk", outside, true},
                                          {"lnk/through.smc", "through"},
                                          {"victim.smc", outside + "/victim.smc", true},
                                          {"victim.smc", "overwritten"},
                                          {"peek.smc", outside + "/victim.smc", true},
                                          {"-rf", "dash"}}));
  // The archive's path and a pattern begin with "-" (a folder part keeps
  // the pattern from being taken as an option): none reaches an extractor.
  RunResult r = Scan(dir.path(), {"-zip", "-ns", Temp(), "./-d/-*", "*.smc"});
  EXPECT_EQ(r.status, 0);
  // "-rf" does not end in .smc, so it is the pattern "-*" that selects it. It must be handled as a
  // name although it looks like an option.
  EXPECT_NE(r.output.find(Unknown("-o.zip", "-rf")), std::string::npos) << r.output;
  // The folder parts are dropped: "../../../../up.smc" is listed as up.smc.
  EXPECT_NE(r.output.find(Unknown("-o.zip", "up.smc")), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(Unknown("-o.zip", "abs.smc")), std::string::npos) << r.output;
  // A link is never listed as a member, nor followed.
  EXPECT_EQ(r.output.find("File=peek.smc"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("File=lnk"), std::string::npos) << r.output;

  // An abs.smc or through.smc written to its stated place would appear in this list.
  EXPECT_EQ(Entries(outside), std::vector<std::string>{"victim.smc"});
  EXPECT_EQ(ReadFile(outside + "/victim.smc"), "original");
  // A slot's folder is tmp/VORNINFO.XXX/run.XXXXXX/unpack.N, so four steps up from it lead to this
  // directory, and an up.smc written there would show here.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"-d", "outside", "roms", "tmp"}));
  EXPECT_EQ(Entries(dir / "tmp"), std::vector<std::string>{"VORNINFO.XXX"});
  EXPECT_EQ(Entries(Scratch()), std::vector<std::string>{});
}

TEST_F(ArchiveScan, MissingOrFailingExtractorIsNamedAndTheScanGoesOn) {
  WriteFile(dir / "src/IN.BIN", "x");
  Archive("arj", {"a", "-y", "../roms/one.arj", "IN.BIN"}, dir / "src");
  WriteFile(dir / "roms/plain.bin", "plain");
  // The file is there only so that its folder exists.
  WriteFile(dir / "empty/.keep", "");
  RunResult missing =
      Scan(dir.path(), {"-arj", "-dir=roms", Temp(), "*.bin", "*.arj"}, {"PATH=" + dir / "empty"});
  // A missing extractor is a message in the listing, not a failure of the run, so the status stays
  // 0.
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.output.rfind("Could not run the extractor lsar for roms/one.arj\nplain.bin", 0),
            0u)
      << missing.output;
  // The archive is not counted when its extractor could not be run at all. It is not listed as a
  // plain file either, although "*.arj" matches its name.
  EXPECT_EQ(missing.output.substr(missing.output.find("\nExamined")), Summary(1, 0, 1));

  // An extractor that leaves a part of the member and fails: the part is not
  // listed, the member is named, the archive counted.
  WriteFile(dir / "fake/unar",
            "#!/bin/sh\n"
            "while [ \"$1\" != -o ]; do shift; done\n"
            "echo partial > \"$2/IN.BIN\"\n"
            "exit 3\n");
  // The script drops its arguments up to -o, takes the next one as the output folder, writes a
  // part there and exits with 3. It needs the execute bit to be run by name.
  ASSERT_EQ(chmod((dir / "fake/unar").c_str(), 0755), 0);
  // "fake" comes first in PATH, so its unar is the one taken, while lsar, which "fake" does not
  // have, is found in the folders after it.
  RunResult failing = Scan(dir.path(), {"-arj", "-ns", "-dir=roms", Temp()},
                           {"PATH=" + dir / "fake" + ":/usr/bin:/bin"});
  EXPECT_EQ(failing.output.rfind("Could not extract IN.BIN from roms/one.arj\nplain.bin", 0), 0u)
      << failing.output;
  // The part that the script wrote has to be removed along with the run's folders.
  EXPECT_EQ(Entries(Scratch()), std::vector<std::string>{});
}

TEST_F(ArchiveScan, EncryptedArchiveFailsWithoutAskingForAPassword) {
  WriteFile(dir / "src/SECRET.SMC", "secret");
  WriteFile(dir / "src/OPEN.SMC", "open");
  Archive("zip", {"-q", "-P", "password", "../roms/locked.zip", "SECRET.SMC"}, dir / "src");
  // Adds a member without a password to the same archive, so that one archive holds a member that
  // fails and one that does not.
  Archive("zip", {"-q", "../roms/locked.zip", "OPEN.SMC"}, dir / "src");
  Archive("arj", {"a", "-y", "-gpassword", "../roms/locked.arj", "SECRET.SMC"}, dir / "src");
  WriteFile(dir / "roms/plain.bin", "plain");
  RunResult r = Scan(dir.path(), {"-zip", "-arj", "-dir=roms", Temp()});
  EXPECT_EQ(r.status, 0);
  // The message comes before the archive's entries, although OPEN.SMC sorts before SECRET.SMC. The
  // locked.arj line follows, since zip is the earlier kind.
  EXPECT_EQ(r.output.substr(0, r.output.find("plain.bin")),
            "Could not extract SECRET.SMC from roms/locked.zip\n" +
                Unknown("locked.zip", "OPEN.SMC") +
                "Could not extract SECRET.SMC from roms/locked.arj\n")
      << r.output;
  // One plain file, OPEN.SMC as the only member, and two archives: locked.arj counts although
  // nothing in it could be listed.
  EXPECT_EQ(r.output.substr(r.output.find("\nExamined")), Summary(1, 1, 2));
  EXPECT_EQ(Entries(Scratch()), std::vector<std::string>{});
}

TEST_F(ArchiveScan, DamagedOrTruncatedMembersAreNamedAndNotListed) {
  // Each archive holds GOOD.BIN, then BAD.BIN whose bytes do not match its
  // checksum, or whose data the archive's end cuts short; and a file that is
  // no archive of its kind at all.
  const std::vector<Member> members = {{"GOOD.BIN", std::string(3000, 'g')},
                                       {"BAD.BIN", std::string(3000, 'b')}};
  // Changes one byte and leaves the stored checksum alone. A run of 100 b's occurs only in
  // BAD.BIN's data, and its last start is byte 2900 of the 3000.
  auto damaged = [](std::string archive) {
    archive[archive.rfind(std::string(100, 'b'))] = 'B';
    return archive;
  };
  // Cuts 1000 bytes before that place, so 1900 of BAD.BIN's 3000 bytes remain. Whatever followed
  // them is gone too, in a ZIP the central directory among it, and GOOD.BIN must be listed all the
  // same.
  auto truncated = [](std::string archive) {
    return archive.substr(0, archive.rfind(std::string(100, 'b')) - 1000);
  };
  // The damaged member first (its header then follows the archive's own),
  // and first again behind a recovery-record block with data of its own.
  const std::vector<Member> bad_first = {members[1], members[0]};
  auto behind_service_block = [](std::string archive) {
    std::string body;
    body += '\x78';             // recovery record
    test::Put16(body, 0x8000);  // data follows the header
    // These 11 bytes are the CRC (2), the type (1), the flags (2), this size (2) and the data
    // length (4). The 40 bytes of data are not part of it, so a reader has to skip them separately
    // to reach the next header.
    test::Put16(body, 7 + 4);   // the header's size, CRC included
    std::string data(40, 'r');
    test::Put32(body, static_cast<uint32_t>(data.size()));
    body += data;
    std::string block;
    test::Put16(block, test::Crc32(body) & 0xFFFF);
    // Goes in after the first 20 bytes, which puts the block between the archive's own header and
    // that of the first member.
    return archive.insert(7 + 13, block + body);
  };
  struct Case {
    std::string option;
    std::string name;
    std::string bytes;
    std::string expected;
  };
  const std::string good = std::string(3000, 'g');
  // In most cases BAD.BIN is the last member. In first.rar and service.rar it comes first, so the
  // scan also has to go on to a good member after a damaged one.
  const Case cases[] = {
      {"-zip", "crc.zip", damaged(StoredZip(members)),
       "Could not extract BAD.BIN from roms/crc.zip\n"},
      {"-zip", "cut.zip", truncated(StoredZip(members)),
       "Could not extract BAD.BIN from roms/cut.zip\n"},
      {"-lha", "crc.lha", damaged(StoredLha(members)),
       "Could not extract BAD.BIN from roms/crc.lha\n"},
      {"-lha", "cut.lha", truncated(StoredLha(members)),
       "Could not extract BAD.BIN from roms/cut.lha\n"},
      {"-rar", "crc.rar", damaged(StoredRar(members)),
       "Could not extract BAD.BIN from roms/crc.rar\n"},
      {"-rar", "cut.rar", truncated(StoredRar(members)),
       "Could not extract BAD.BIN from roms/cut.rar\n"},
      {"-rar", "first.rar", damaged(StoredRar(bad_first)),
       "Could not extract BAD.BIN from roms/first.rar\n"},
      {"-rar", "service.rar", behind_service_block(damaged(StoredRar(bad_first))),
       "Could not extract BAD.BIN from roms/service.rar\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves the current case's archive alone in the folder, as the summary is expected to count
    // exactly one.
    std::filesystem::remove_all(dir / "roms");
    WriteFile(dir / ("roms/" + c.name), c.bytes);
    RunResult r = Scan(dir.path(), {c.option, "-l", "-f", "-dir=roms", Temp()});
    // Damaged members are reported in the listing and leave the exit status at 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.substr(0, c.expected.size()), c.expected) << r.output;
    EXPECT_NE(r.output.find("File=GOOD.BIN"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("File=BAD.BIN"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.substr(r.output.find("\nExamined")), Summary(0, 1, 1));
    EXPECT_EQ(Entries(Scratch()), std::vector<std::string>{});
  }

  std::filesystem::remove_all(dir / "roms");
  // Both files begin like their kind and have its extension, but nothing readable follows. The
  // message therefore names the archive, as there is no member to name.
  WriteFile(dir / "roms/not.zip", "PK\x03\x04 no archive");
  WriteFile(dir / "roms/not.rar", "Rar! no archive");
  RunResult r = Scan(dir.path(), {"-zip", "-rar", "-dir=roms", Temp()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.substr(0, r.output.find("\nExamined")),
            "Could not read archive roms/not.zip\nCould not read archive roms/not.rar\n");
  // Archives that could not be read are counted, and are not listed as plain files instead.
  EXPECT_EQ(r.output.substr(r.output.find("\nExamined")), Summary(0, 0, 2));
}

TEST_F(ArchiveScan, OnlySelectedMembersAreReadAndNamesInMessagesAreCleaned) {
  // A member that the patterns do not select is never extracted, so its
  // damage is never seen; a damaged selected one is named, its control bytes
  // shown as "?".
  std::string archive =
      StoredZip({{"SKIP.TXT", std::string(500, 's')}, {"BAD\x1b[2J.SMC", std::string(500, 'b')}});
  // The first run of 100 s's lies in SKIP.TXT's data and that of b's in the other member's, so
  // each gets one wrong byte under its unchanged checksum.
  archive[archive.find(std::string(100, 's'))] = 'S';
  archive[archive.find(std::string(100, 'b'))] = 'B';
  // The archive's own name has control bytes as well, ESC and BEL, so the message must replace
  // them in the path and in the member name alike.
  WriteFile(dir / "roms/\x1b]0;t\x07.zip", archive);
  RunResult r = Scan(dir.path(), {"-zip", "-ns", "-dir=roms", Temp(), "*.smc"});
  EXPECT_EQ(r.status, 0);
  // The whole output is this one line, so a second message about SKIP.TXT would fail the test.
  EXPECT_EQ(r.output, "Could not extract BAD?[2J.SMC from roms/?]0;t?.zip\n") << r.output;
}

// A name given that only a member matches is matched, also when that member
// is excluded or cannot be extracted; the threads that read the archives
// leave the noting to the writer, so every thread count says the same.
TEST_F(ArchiveScan, NamesGivenThatMembersMatchAreMatchedOnEveryThreadCount) {
  // COMMON.BIN is in all twenty archives, BAD.SMC only in A10, and EXCL.SMC and ONLY.SMC only in
  // A19, so most of the given names are matched by a single archive.
  for (int i = 0; i < 20; ++i) {
    std::vector<Member> members = {{"COMMON.BIN", std::string(3000, static_cast<char>(i))}};
    if (i == 10) members.push_back({"BAD.SMC", std::string(500, 'b')});
    if (i == 19) members.insert(members.end(), {{"EXCL.SMC", "excluded"}, {"ONLY.SMC", "only"}});
    std::string archive = StoredZip(members);
    // One byte of BAD.SMC is changed, so it is selected by its name but fails to extract.
    if (i == 10) archive[archive.find(std::string(100, 'b'))] = 'B';
    WriteFile(dir / ("roms/A" + std::to_string(i) + ".zip"), archive);
  }
  const std::vector<std::string> arguments = {"-zip",          "-ns",          Temp(),
                                              "-x=EXCL.SMC",   "roms/*.BIN",   "roms/ONLY.SMC",
                                              "roms/EXCL.SMC", "roms/BAD.SMC", "roms/NONE.SMC"};
  std::vector<std::string> one = arguments;
  one.push_back("-threads=1");
  const RunResult by_one = Scan(dir.path(), one);
  // The status is 1 because roms/NONE.SMC matched nothing; a failed extraction alone leaves it at
  // 0, as the tests above show.
  EXPECT_EQ(by_one.status, 1);
  EXPECT_NE(by_one.output.find(Unknown("A19.zip", "ONLY.SMC")), std::string::npos);
  EXPECT_NE(by_one.output.find("Could not extract BAD.SMC from roms/A10.zip\n"), std::string::npos);
  const size_t unmatched = by_one.output.find("Nothing matched");
  ASSERT_NE(unmatched, std::string::npos) << by_one.output;
  // Taken to the end of the output, so EXCL.SMC, BAD.SMC or any other name reported after the
  // first would make this fail.
  EXPECT_EQ(by_one.output.substr(unmatched), "Nothing matched roms/NONE.SMC\n");
  std::vector<std::string> sixteen = arguments;
  sixteen.push_back("-threads=16");
  // Repeated because threads may finish in another order from run to run, while the output has to
  // be the same each time.
  for (int run = 0; run < 3; ++run) {
    const RunResult by_sixteen = Scan(dir.path(), sixteen);
    EXPECT_EQ(by_sixteen.status, 1);
    EXPECT_EQ(by_sixteen.output, by_one.output);
  }
}

TEST_F(ArchiveScan, AMemberLargerThanTheTempDirectoryCanHoldIsNamedAndNotExtracted) {
  // The member says it unpacks to 2^62 bytes: no temp directory holds that.
  test::Member huge{"HUGE.BIN", std::string(1000, 'h')};
  // Only the stated size changes, to 4 EiB; the data stays at 1000 bytes. The member therefore has
  // to be refused for what its header says.
  huge.declared_size = uint64_t{1} << 62;
  WriteFile(dir / "roms/huge.rar", StoredRar({huge, {"SMALL.BIN", "small"}}));
  RunResult r = Scan(dir.path(), {"-rar", "-ns", "-dir=roms", Temp()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.rfind("Could not extract HUGE.BIN from roms/huge.rar\n", 0), 0u) << r.output;
  EXPECT_EQ(r.output.find("File=HUGE.BIN"), std::string::npos) << r.output;
  // Refusing one member must not end the archive: the one after it is still listed.
  EXPECT_NE(r.output.find(Unknown("huge.rar", "SMALL.BIN")), std::string::npos) << r.output;
  EXPECT_EQ(Entries(Scratch()), std::vector<std::string>{});
}

TEST_F(ArchiveScan, MemberNamesMarkedAsUtf8AreKept) {
  // The language-encoding flag (bit 11) in the local and the central header.
  std::string archive = StoredZip({{"Pok\xC3\xA9mon.gb", "poke"}});
  // The local header's flags are bytes 6 and 7, low byte first, so 0x08 in byte 7 makes 0x0800,
  // which is bit 11.
  archive[7] = '\x08';
  // In the central header the flags are bytes 8 and 9, hence the 9. The two headers have to agree
  // on how the name is encoded.
  archive[archive.find(std::string("PK\x01\x02", 4)) + 9] = '\x08';
  WriteFile(dir / "roms/u.zip", archive);
  RunResult r = Scan(dir.path(), {"-zip", "-ns", "-dir=roms", Temp()});
  EXPECT_EQ(r.status, 0);
  // The name has 10 characters but 11 bytes, and padding goes by bytes, so a single blank fills it
  // up to 12.
  EXPECT_EQ(r.output, Unknown("u.zip", "Pok\xC3\xA9mon.gb"));
}

// The line of the member `member` of `archive` in a two-line listing with
// checksums: its first line and its second, or "" when it is not listed.
std::string MemberEntry(const std::string& listing, const std::string& archive,
                        const std::string& member) {
  // Pads and cuts both names to 12 bytes as Unknown does, and ends in the bracket so that a longer
  // name cannot match.
  const std::string start = (archive + std::string(12, ' ')).substr(0, 12) +
                            "  File=" + (member + std::string(12, ' ')).substr(0, 12) + "  [";
  const size_t at = listing.find(start);
  if (at == std::string::npos) return "";
  // The second line starts after the first newline; the entry then runs up to and including the
  // newline that ends that line.
  const size_t second = listing.find('\n', at) + 1;
  return listing.substr(at, listing.find('\n', second) + 1 - at);
}

TEST_F(ArchiveScan, SevenZipMembersAreListedSolidOrNotAndDamagedOnesNamed) {
  const std::string seven_zip = test::SevenZipProgram();
  if (seven_zip.empty()) GTEST_SKIP() << "7zz (Debian package 7zip) is not installed";
  std::string image(300000, '\0');
  // The i >> 9 term changes every 512 bytes, so the pattern of i * 7 does not simply repeat
  // through the file.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 7) ^ (i >> 9));
  WriteFile(dir / "src/GAME.SMC", image);
  // A slice of the same image that starts at byte 1000, so the two members differ in size and
  // content.
  WriteFile(dir / "src/deep/LEVEL.BIN", image.substr(1000, 70000));
  WriteFile(dir / "src/README.TXT", "text");
  WriteFile(dir / "src/EMPTY.BIN", "");
  // Solid, one block for every member; one block per member; the data
  // encrypted (the names open); the names encrypted too.
  Archive(seven_zip,
          {"a", "-bd", "-ms=on", "../roms/solid.7z", "GAME.SMC", "deep", "README.TXT", "EMPTY.BIN"},
          dir / "src");
  Archive(seven_zip, {"a", "-bd", "-ms=off", "../roms/Apart.7z", "GAME.SMC", "deep", "README.TXT"},
          dir / "src");
  Archive(seven_zip, {"a", "-bd", "-psecret", "../roms/locked.7z", "GAME.SMC"}, dir / "src");
  Archive(seven_zip, {"a", "-bd", "-psecret", "-mhe=on", "../roms/names.7z", "GAME.SMC"},
          dir / "src");
  // A byte of the one compressed stream changed: its check fails.
  std::string damaged = ReadFile(dir / "roms/Apart.7z");
  // The xor flips one bit, so the byte differs whatever it was. A 7z file starts with a header of
  // 32 bytes, and byte 100 lies past it in the packed data.
  damaged[100] = static_cast<char>(damaged[100] ^ 0x40);
  WriteFile(dir / "roms/damaged.7z", damaged);

  // Lists the same files unpacked, to give the checksums to compare with; -r is needed to reach
  // deep/LEVEL.BIN.
  RunResult plain = Scan(dir.path(), {"-l", "-f", "-ns", "-r", "-dir=src", Temp()});
  RunResult r = Scan(dir.path(), {"-7z", "-l", "-f", "-dir=roms", Temp(), "*.smc", "*.bin"});
  EXPECT_EQ(r.status, 0);
  // Members in byte order of their names, flat, selected by the patterns;
  // their checksums those of the same bytes as plain files.
  for (const std::string archive : {"Apart.7z", "solid.7z"}) {
    SCOPED_TRACE(archive);
    for (const std::string member : {"GAME.SMC", "LEVEL.BIN"}) {
      const std::string entry = MemberEntry(r.output, archive, member);
      ASSERT_NE(entry, "") << r.output;
      // Looks for the file's name first and then for the next checksum, so that the value belongs
      // to this member and not to an earlier file.
      const size_t checksum = plain.output.find("Checksum=", plain.output.find(member + " "));
      EXPECT_NE(entry.find(plain.output.substr(checksum, 19)), std::string::npos) << entry;
    }
    // README.TXT is in both archives, but neither *.smc nor *.bin selects it.
    EXPECT_EQ(MemberEntry(r.output, archive, "README.TXT"), "");
  }
  EXPECT_LT(r.output.find(MemberEntry(r.output, "solid.7z", "EMPTY.BIN")),
            r.output.find(MemberEntry(r.output, "solid.7z", "GAME.SMC")));
  EXPECT_LT(r.output.find("File=GAME.SMC"), r.output.find("File=LEVEL.BIN"));
  EXPECT_NE(r.output.find("Could not extract GAME.SMC from roms/damaged.7z\n"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("Could not extract GAME.SMC from roms/locked.7z\n"), std::string::npos);
  // With the names encrypted, even the list of members cannot be read, so the message names the
  // archive instead of GAME.SMC.
  EXPECT_NE(r.output.find("Could not read archive roms/names.7z\n"), std::string::npos);
  // A member whose check fails gets its message and no entry besides.
  EXPECT_EQ(MemberEntry(r.output, "damaged.7z", "GAME.SMC"), "");
  // All five archives count, also those that could only be named in messages.
  EXPECT_NE(r.output.find("along with 5 files in 5 archives"), std::string::npos) << r.output;
  EXPECT_EQ(Entries(Scratch()), std::vector<std::string>{});

  // Without -7z (or -allarc) a 7z archive is a plain file.
  RunResult off = Scan(dir.path(), {"-zip", "-ns", "-dir=roms", Temp()});
  EXPECT_EQ(off.output.find("File="), std::string::npos) << off.output;
  EXPECT_NE(off.output.find("solid.7z "), std::string::npos) << off.output;
}

TEST_F(ArchiveScan, RealSevenZipArchivesListTheirMembersInPlace) {
#ifdef VORN_REALDATA
  // Adjacent string literals are joined, so the macro has to expand to a quoted path.
  const std::string folder = VORN_REALDATA "/archives/7z";
#else
  const std::string folder;
#endif
  if (folder.empty() || !FileExists(folder + "/fizzbuzz.7z")) {
    GTEST_SKIP() << "../shared/realdata/archives/7z is missing";
  }
  const std::string seven_zip = test::SevenZipProgram();
  if (seven_zip.empty()) GTEST_SKIP() << "7zz (Debian package 7zip) is not installed";
  RunResult r = Scan(dir.path(), {"-7z", "-l", "-f", "-dir=" + folder, Temp()});
  EXPECT_EQ(r.status, 0);
  // Each member as 7-Zip extracts it has the size and CRC-32 that one.dat
  // gives, when it names the member, and its checksum is that of those bytes
  // as a plain file.
  std::string dat = ReadFile(VORN_REALDATA "/dats/one.dat");
  // Names and hex digits in the file may be in either case; in lower case they can be compared
  // with the member names and the %08x output below.
  std::transform(dat.begin(), dat.end(), dat.begin(), ::tolower);
  struct Case {
    std::string archive;
    std::vector<std::string> members;
  };
  // These five archives hold seven members. With invalid.7z and empty.7z, which add no member,
  // there are seven archives too, as the last check expects.
  const Case cases[] = {
      {"fizzbuzz.7z", {"fizzbuzz.nes"}},
      {"foobar.7z", {"foobar.lnx"}},
      {"loremipsum.7z", {"loremipsum.rom"}},
      {"onetwothree.7z", {"one.rom", "three.rom", "two.rom"}},
      {"unknown.7z", {"unknown.rom"}},
  };
  size_t last = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const std::string out = dir / ("x/" + c.archive);
    // The e command extracts without folders, and -o takes its folder with no blank between. Each
    // archive gets its own, so equal names could not collide.
    Archive(seven_zip, {"e", "-bd", "-o" + out, folder + "/" + c.archive}, dir.path());
    for (const std::string& member : c.members) {
      const std::string bytes = ReadFile(out + "/" + member);
      char crc[16];
      // The zeros in %08x keep the CRC at eight digits, as the text searched for below needs.
      std::snprintf(crc, sizeof crc, "%08x", test::Crc32(bytes));
      const std::string named = "name=\"" + member + "\" size=\"";
      if (dat.find(named) != std::string::npos) {
        // Name, size and CRC are searched as one piece of text, so a size or CRC that belongs to
        // another entry cannot satisfy the check.
        EXPECT_NE(dat.find(named + std::to_string(bytes.size()) + "\" crc=\"" + crc),
                  std::string::npos)
            << member;
      }
      const std::string entry = MemberEntry(r.output, c.archive, member);
      ASSERT_NE(entry, "") << r.output;
      // Scans the extracted file alone, as a plain file, so the first checksum in that output is
      // the one to compare.
      RunResult extracted = Scan(dir.path(), {"-l", "-f", "-ns", "-dir=" + out, member});
      const size_t checksum = extracted.output.find("Checksum=0x");
      ASSERT_NE(checksum, std::string::npos) << extracted.output;
      EXPECT_NE(entry.find(extracted.output.substr(checksum, 19)), std::string::npos) << entry;
      // In the order of the walk, then of the member names.
      EXPECT_GE(r.output.find(entry), last);
      // Each entry has to start no earlier than the one before it. The check allows equality
      // because `last` begins at 0, where the first entry may stand.
      last = r.output.find(entry);
    }
  }
  EXPECT_NE(r.output.find("Could not read archive " + folder + "/invalid.7z\n"), std::string::npos)
      << r.output;
  // empty.7z holds no member and is counted all the same.
  EXPECT_NE(r.output.find("along with 7 files in 7 archives"), std::string::npos) << r.output;
}

TEST_F(ArchiveScan, ConcurrentScansKeepTheirOwnMembers) {
  const int kArchives = 12;
  std::string expected[2];
  for (int tree = 0; tree < 2; ++tree) {
    for (int i = 0; i < kArchives; ++i) {
      // Both trees use the same archive names, Aa.zip to Al.zip, but different members, T0Ma.BIN
      // against T1Ma.BIN. A member that strayed into the other run would therefore show up in its
      // listing.
      std::string archive = std::string("A") + static_cast<char>('a' + i) + ".zip";
      std::string member = std::string("T") + static_cast<char>('0' + tree) + "M" +
                           static_cast<char>('a' + i) + ".BIN";
      WriteFile(dir / ("tree" + std::to_string(tree) + "/" + archive),
                StoredZip({{member, std::string(50000, static_cast<char>('a' + i))}}));
      // Archives are made in the order of their names, which is the order in which the scan lists
      // them.
      expected[tree] += Unknown(archive, member);
    }
  }
  RunResult results[2];
  std::thread scans[2];
  for (int tree = 0; tree < 2; ++tree) {
    // `tree` is captured by value, as the loop changes it while the thread runs. Each thread
    // writes its own element of `results`, which is read only after the joins.
    scans[tree] = std::thread([&, tree] {
      results[tree] = Scan(dir.path(), {"-zip", "-ns", "-dir=tree" + std::to_string(tree), Temp()});
    });
  }
  for (std::thread& scan : scans) scan.join();
  for (int tree = 0; tree < 2; ++tree) {
    EXPECT_EQ(results[tree].status, 0);
    // The full comparison finds missing members as well as foreign ones, such as files that the
    // other run's start-up had deleted.
    EXPECT_EQ(results[tree].output, expected[tree]);
  }
  // Both runs share this scratch directory, and each has to take its own folder away.
  EXPECT_EQ(Entries(Scratch()), std::vector<std::string>{});
}

}  // namespace
}  // namespace vorn

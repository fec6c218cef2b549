// The three byte orders of a Nintendo 64 image through the programs: the scan
// lists them alike, and vornkeep's database made from one names all three.
#include <gtest/gtest.h>

#include <string>

#include "listing/detected_format.h"
#include "tests/support/decoder_run.h"
#include "tests/support/nintendo64_images.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::ChecksumThirdField;
using test::MakeRom;
using test::Stored;
using test::TempDir;
using test::WriteFile;

// The .z64, .v64 and .n64 file of one cartridge list alike but for their
// names, with one checksum; a database made from the listing of the .v64
// file names all three.
TEST(Nintendo64ByteOrders, DatabaseOfOneByteOrderIdentifiesAllThree) {
  TempDir dir;
  const std::string rom = MakeRom(1024 * 1024, {"US OPEN", "NTUP", 'G'});
  WriteFile(dir / "roms/OPEN.Z64", Stored(rom, Nintendo64ByteOrder::kBigEndian));
  WriteFile(dir / "roms/OPEN.V64", Stored(rom, Nintendo64ByteOrder::kByteSwapped));
  WriteFile(dir / "roms/OPEN.N64", Stored(rom, Nintendo64ByteOrder::kWordReversed));
  WriteFile(dir / "known/OPEN.V64", Stored(rom, Nintendo64ByteOrder::kByteSwapped));
  for (const char* name : {"roms/OPEN.Z64", "roms/OPEN.V64", "roms/OPEN.N64", "known/OPEN.V64"}) {
    test::SetFixtureDate(dir / name);
  }
  const std::string checksum =
      ChecksumThirdField(
          ~test::CrcOver(0, Stored(rom, Nintendo64ByteOrder::kByteSwapped).substr(1536))) +
      "]\n";
  // The entry of `name` with `third` ending its second line.
  auto entry = [](const char* name, const std::string& third) {
    return test::EntryPrefix(name) + "[N64 /008/EUR][US OPEN                       ]\n" +
           "[Acclaim-NTU         ] [ROM/   /CON/   /NTUPG] [" + third;
  };
  auto summary = [](int files) {
    return "\nExamined " + std::to_string(files) +
           " files along with 0 files in 0 archives\n"
           "SNES: 0000   SGEN: 0000   GB  : 0000   N64 : 000" +
           std::to_string(files) +
           "\n"
           "NES : 0000   PCE : 0000   SMS : 0000   GG  : 0000\n"
           "LYNX: 0000   COLC: 0000   2600: 0000   5200: 0000\n";
  };
  // Sorted by name: N64, V64, Z64.
  test::RunResult scan =
      test::RunProgram(VORNSCAN_PROGRAM, {"-l", "-f", "-dir=roms"}, dir.path(), {"VORNSCAN="});
  EXPECT_EQ(scan.status, 0);
  EXPECT_EQ(scan.output, entry("OPEN.N64", checksum) + entry("OPEN.V64", checksum) +
                             entry("OPEN.Z64", checksum) + summary(3));

  test::RunResult known = test::RunProgram(
      VORNSCAN_PROGRAM, {"-l", "-f", "-dir=known", "-out=KNOWN.TXT"}, dir.path(), {"VORNSCAN="});
  EXPECT_EQ(known.status, 0);
  test::RunResult keep = test::RunProgram(VORNKEEP_PROGRAM, {"KNOWN.TXT", "N64.DB"}, dir.path());
  EXPECT_EQ(keep.status, 0) << keep.output;
  const std::string title = "US OPEN                       ]\n";
  test::RunResult named = test::RunProgram(
      VORNSCAN_PROGRAM, {"-l", "-f", "-dir=roms", "-db=N64.DB"}, dir.path(), {"VORNSCAN="});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.output, entry("OPEN.N64", title) + entry("OPEN.V64", title) +
                              entry("OPEN.Z64", title) + summary(3));
}

}  // namespace
}  // namespace vorn

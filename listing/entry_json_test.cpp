/*
 * Checks the JSON rendering of hand-filled examinations, without any image being read, and the
 * time text used in it. Each rendering test sets only some fields and compares the whole line, so
 * a member that is missing, added or out of order fails it.
 */
#include "listing/entry_json.h"

#include <gtest/gtest.h>

#include <string>

#include "listing/file_examination.h"
#include "listing/scan_settings.h"

namespace vorn {
namespace {

// The values cover both ends of the range and the first second past the upper one, a leap day, and
// -1, where the day must be rounded down. INT64_MIN must be turned away before any date is
// calculated.
TEST(Rfc3339Time, GivesUtcSecondsAndNothingOutsideFourDigitYears) {
  EXPECT_EQ(Rfc3339Time(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(Rfc3339Time(857559600), "1997-03-05T11:00:00Z");
  EXPECT_EQ(Rfc3339Time(951782400), "2000-02-29T00:00:00Z");
  EXPECT_EQ(Rfc3339Time(-1), "1969-12-31T23:59:59Z");
  EXPECT_EQ(Rfc3339Time(253402300799), "9999-12-31T23:59:59Z");
  EXPECT_EQ(Rfc3339Time(-62167219200), "0000-01-01T00:00:00Z");
  EXPECT_EQ(Rfc3339Time(253402300800), "");
  EXPECT_EQ(Rfc3339Time(INT64_MIN), "");
}

TEST(RenderEntryJson, WritesTheFieldsTheDecoderSetInTheirOrder) {
  ScanSettings settings;
  FileExamination file(settings);
  file.relative_path = "snes/LOROM.SMC";
  file.size = 262656;
  file.modified = 857559600;
  file.fields.family = "SNES";
  file.fields.title = "VORN SAMPLE LOROM";
  file.fields.megabits = 2;
  file.fields.country = "USA";
  file.fields.maker = "Nintendo";
  // The blanks between the slashes carry meaning by position, so this text must come out
  // unchanged.
  file.fields.memory = "ROM/SRM/   /";
  file.fields.copier_header = true;
  file.fields.format = "SMC";
  file.fields.checksum = 0x71BE5D4C;
  RenderEntryJson(file);
  EXPECT_EQ(file.entry.json,
            R"({"path":"snes/LOROM.SMC","size":262656,"mtime":"1997-03-05T11:00:00Z",)"
            R"("family":"SNES","title":"VORN SAMPLE LOROM","megabits":2,"country":"USA",)"
            R"("maker":"Nintendo","memory":"ROM/SRM/   /","copier_header":true,"format":"SMC",)"
            R"("checksum":"71be5d4c","messages":[]})"
            "\n");
}

TEST(RenderEntryJson, NamesAMemberByItsArchiveAndItsPartsBesideIt) {
  ScanSettings settings;
  FileExamination file(settings);
  file.relative_path = "packs/split.zip";
  file.member = "GAME.1";
  file.size = 131584;
  file.fields.family = "GB  ";
  file.fields.banks = 128;
  // The part's path lies in a temporary folder; only GAME.2 may remain of it, placed under the
  // archive's name.
  file.fields.parts = {{"/tmp/VORNINFO.XXX/run.1/files/GAME.2", 131584}};
  file.entry.messages = "Could not open file GAME.3\nsecond\n";
  RenderEntryJson(file);
  EXPECT_EQ(file.entry.json,
            R"({"path":"packs/split.zip/GAME.1","archive":"packs/split.zip","member":"GAME.1",)"
            R"("size":131584,"family":"GB","banks":128,)"
            R"("parts":[{"path":"packs/split.zip/GAME.2","size":131584}],)"
            R"("messages":["Could not open file GAME.3","second"]})"
            "\n");
}

}  // namespace
}  // namespace vorn

/*
 * Checks how files that no decoder recognises are listed, counted and recorded, and how the
 * summary is laid out. The first tests run in process: they fill a ScanOutput, point its output
 * files at temporary streams and compare the captured text. The later ones need VORNSCAN_PROGRAM
 * and run the whole program on a temporary folder, comparing its output byte for byte with lines
 * built by the helpers. Column widths matter throughout, because the comparison records hold byte
 * offsets into the listing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "listing/file_examination.h"
#include "listing/scan_output.h"
#include "refdata/comparison_record.h"
#include "refdata/crc32.h"
#include "refdata/database_record.h"
#include "scan/examine_file.h"
#include "scan/summary.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WithCrLf;
using test::WriteDated;

// An output file of the scan in a temporary stream, and what was written to it.
struct CapturedFile {
  // Keeps a reference to the output file, so the ScanOutput must be declared before the capture.
  // Locals are destroyed in reverse order, so the destructor then still finds the stream's owner
  // alive.
  CapturedFile(OutputFile& file, const char* name) : file_(file) {
    file_.stream = OwnedFile(std::tmpfile());
    file_.name = name;
  }
  ~CapturedFile() { file_.stream.Abandon(); }
  std::string Contents() { return test::ContentsOf(file_.stream.get()); }

 private:
  OutputFile& file_;
};

// Builds the expected bytes with the same encoder that the program's records use. The length is
// given explicitly because an encoded record may hold zero bytes, at which a plain C string would
// end.
std::string Record(uint32_t start, uint32_t end, uint32_t checksum) {
  unsigned char bytes[kComparisonRecordSize];
  EncodeComparisonRecord({start, end, checksum}, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Like the first line of an entry it is 79 characters long without its line end: 22 + 1 + 21 + 3 +
// 32.
const char kEmptySecondLine[] =
    "[                    ] [   /   /   /   /   ]   [                              ]\n";

// Examines `path` as the walk hands a file over, and appends its entry to
// `output` as the writer does.
void ExamineAndAppend(const ScanSettings& settings, const ScanOptions& options, ScanOutput& output,
                      const std::string& path, const std::string& prefix, uint64_t size,
                      bool from_archive) {
  FileToExamine file;
  file.path = path;
  // The prefix is printed as given, ahead of the columns that the examination fills in, so the
  // tests pass the name, size and date already laid out.
  file.listing_prefix = prefix;
  file.size = size;
  file.from_archive = from_archive;
  FileExamination examination(settings);
  ExamineFile(examination, options, file);
  AppendEntry(output, examination.entry);
}

// The NES count of 123456 has more than four digits and must appear whole, while 12 is padded to
// 0012. The empty catalog adds no "Have" lines, so the block ends after the 5200 count.
TEST(Summary, CountsAreWideAndTheFileGetsCrLf) {
  ScanOutput output;
  CapturedFile listing(output.listing_file, "LIST.TXT");
  output.files_examined = 40000;
  output.archive_files_examined = 7;
  output.archives_examined = 2;
  output.family_counts[kSuperNintendo] = 12;
  output.family_counts[kGenesis] = 1;
  output.family_counts[kNes] = 123456;
  output.family_counts[kAtari5200] = 9;

  testing::internal::CaptureStdout();
  PrintSummary(output, DatCatalog{});
  std::string screen = testing::internal::GetCapturedStdout();
  const std::string expected =
      "\nExamined 40000 files along with 7 files in 2 archives\n"
      "SNES: 0012   SGEN: 0001   GB  : 0000   N64 : 0000\n"
      "NES : 123456   PCE : 0000   SMS : 0000   GG  : 0000\n"
      "LYNX: 0000   COLC: 0000   2600: 0000   5200: 0009\n";
  EXPECT_EQ(screen, expected);
  EXPECT_EQ(listing.Contents(), WithCrLf(expected));
}

// The path is never created, so opening it fails in both passes. The entry must still be listed
// and counted, with the size of 16 that the caller supplied.
TEST(UnknownFile, FileThatCannotBeOpenedIsListedAsUnknown) {
  TempDir dir;
  ScanOptions options;
  for (bool want_checksum : {false, true}) {
    ScanSettings settings;
    // A fresh output for each pass keeps the count at 1 and the streams free of the first pass's
    // text.
    ScanOutput output;
    CapturedFile listing(output.listing_file, "LIST.TXT");
    CapturedFile comparison(output.comparison_file, "LIST.CMP");
    settings.listing_file = true;
    settings.comparison_file = true;
    settings.two_line = true;
    settings.want_checksum = want_checksum;
    const std::string path = dir / "GONE.SMC";

    testing::internal::CaptureStdout();
    ExamineAndAppend(settings, options, output, path, "GONE.SMC            16 05-03-97  ", 16,
                     false);
    std::string screen = testing::internal::GetCapturedStdout();

    // No checksum could be taken: no checksum text, and 0 in the record.
    std::string entry = "GONE.SMC            16 05-03-97  [UNKN/  /   ] [" + std::string(30, ' ') +
                        "]\n" + kEmptySecondLine;
    std::string messages = "Could not open file " + path + "\n";
    // Asking for a checksum leads to a second attempt to read the file, and so to a second
    // message. Both messages go to the screen ahead of the entry and stay out of the listing file.
    if (want_checksum) messages += "Could not open " + path + " for reading\n";
    EXPECT_EQ(screen, messages + entry) << want_checksum;
    EXPECT_EQ(listing.Contents(), WithCrLf(entry));
    // The entry covers bytes 0 to 162 of the listing: two lines of 79 characters, each with CR LF,
    // make 2 * 81. The messages do not shift these offsets.
    EXPECT_EQ(comparison.Contents(), Record(0, 162, 0));
    EXPECT_EQ(output.files_examined, 1);
  }
}

// With ignore_unknown set, the entry leaves no text and neither counter moves. Starting
// files_examined at 5 would also reveal a member of an archive being counted, or taken off, as a
// plain file.
TEST(UnknownFile, IgnoredFileFromAnArchiveLeavesItsOwnCounter) {
  TempDir dir;
  test::WriteFile(dir / "README.TXT", "text\n");
  ScanOptions options;
  options.ignore_unknown = true;
  ScanSettings settings;
  settings.listing_file = true;
  ScanOutput output;
  CapturedFile listing(output.listing_file, "LIST.TXT");
  output.files_examined = 5;

  testing::internal::CaptureStdout();
  ExamineAndAppend(settings, options, output, dir / "README.TXT",
                   "A.ZIP         File=README.TXT    ", 5, true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(listing.Contents(), "");
  EXPECT_EQ(output.archive_files_examined, 0);
  EXPECT_EQ(output.files_examined, 5);
}

#ifdef VORNSCAN_PROGRAM

test::RunResult Scan(const std::string& directory, const std::vector<std::string>& arguments) {
  return test::RunInUtc(VORNSCAN_PROGRAM, arguments, directory);
}

// Of the family counts only NES can vary; the others are expected to be zero, and so are the
// archive counts.
std::string Summary(int files, int nes = 0) {
  char text[512];
  std::snprintf(text, sizeof text,
                "\nExamined %d files along with 0 files in 0 archives\n"
                "SNES: 0000   SGEN: 0000   GB  : 0000   N64 : 0000\n"
                "NES : %-4.4d   PCE : 0000   SMS : 0000   GG  : 0000\n"
                "LYNX: 0000   COLC: 0000   2600: 0000   5200: 0000\n",
                files, nes);
  return text;
}

// The checksum of bytes that an unknown file gives in whole.
uint32_t Cksum(const std::string& bytes) {
  // The expected checksum is the complement of what Crc32Bytewise returns from a start value of 0.
  return ~Crc32Bytewise(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The checksum text fills the 30-character title column: 11 for "Checksum=0x", 8 hex digits and 11
// spaces.
std::string ChecksumLine(uint32_t checksum) {
  char line[128];
  std::snprintf(line, sizeof line,
                "[                    ] [   /   /   /   /   ]   [Checksum=0x%08X           ]\n",
                checksum);
  return line;
}

// Gives the same bytes on every run. With seed 3, byte 7 is 21 + 1 = 22. Without the i / 7 term
// the pattern would repeat every 256 bytes.
std::string Bytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * seed + i / 7) & 0xFF);
  return bytes;
}

const std::string kReadmeLine =
    "README.TXT           6 05-03-97  [UNKN/  /   ] [                              ]\n";

TEST(UnknownFile, OneLineTwoLineIgnoredAndNoSummary) {
  TempDir dir;
  WriteDated(dir / "README.TXT", "hello\n");

  test::RunResult plain = Scan(dir.path(), {});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.output, kReadmeLine + Summary(1));

  // The listings go to a second folder. Left in the scanned one, LIST.TXT would turn up as another
  // unknown file in the last run.
  TempDir out;
  test::RunResult two_line = Scan(dir.path(), {"-l", "-out=" + (out / "LIST.TXT")});
  EXPECT_EQ(two_line.status, 0);
  EXPECT_EQ(two_line.output, kReadmeLine + kEmptySecondLine + Summary(1));
  EXPECT_EQ(ReadFile(out / "LIST.TXT"), WithCrLf(two_line.output));

  // Under -i an unknown file is neither listed nor counted.
  test::RunResult ignored = Scan(dir.path(), {"-i", "-l"});
  EXPECT_EQ(ignored.status, 0);
  EXPECT_EQ(ignored.output, Summary(0));

  // -ns leaves out the whole summary block, on the screen and in the file.
  test::RunResult quiet = Scan(dir.path(), {"-ns", "-out=" + (out / "QUIET.TXT")});
  EXPECT_EQ(quiet.output, kReadmeLine);
  EXPECT_EQ(ReadFile(out / "QUIET.TXT"), WithCrLf(kReadmeLine));
}

// With -f the checksum of an unknown file is shown even though no database is there to look it up
// in. It covers all 20000 bytes.
TEST(UnknownFile, ChecksumWithoutDatabase) {
  TempDir dir;
  std::string data = Bytes(20000, 3);
  WriteDated(dir / "DATA.BIN", data);
  test::RunResult run = Scan(dir.path(), {"-f", "-l", "-ns"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "DATA.BIN         20000 05-03-97  [UNKN/  /   ] [                              ]\n" +
                ChecksumLine(Cksum(data)));
}

TEST(UnknownFile, IdentifiedThroughTheDatabase) {
  TempDir dir;
  // An image of a family without a decoder: its 16-byte header is left out
  // of the checksum.
  std::string nes_rom = Bytes(2048, 5);
  // The header is 4 + 12 = 16 bytes, so the file measures 2064 bytes while its checksum covers the
  // 2048 after the header. The explicit length of 4 takes exactly the signature.
  WriteDated(dir / "roms/GAME.NES", std::string("NES\x1A", 4) + std::string(12, '\0') + nes_rom);
  std::string note = "a note\n";
  WriteDated(dir / "roms/NOTE.TXT", note);
  // A file of a decoded family that its decoder did not recognise.
  std::string snes_like = Bytes(20000, 7);
  WriteDated(dir / "roms/SNESLIKE.BIN", snes_like);

  uint32_t nes_sum = Cksum(nes_rom);
  uint32_t snes_sum = Cksum(snes_like);
  DatabaseRecord nes{nes_sum, kNes, {}};
  DatabaseRecord snes{snes_sum, kSuperNintendo, {}};
  std::string nes_title = "Tiny Quest";
  std::string snes_title = "Snes Like [Game]";
  // The titles are padded with spaces, so the fill must come before the copy, which overwrites
  // just the leading characters and adds no terminator.
  nes.title.fill(' ');
  snes.title.fill(' ');
  nes_title.copy(nes.title.data(), nes_title.size());
  snes_title.copy(snes.title.data(), snes_title.size());
  std::string database;
  // Records in ascending order of checksum.
  for (const DatabaseRecord& record :
       nes_sum < snes_sum ? std::vector{nes, snes} : std::vector{snes, nes}) {
    unsigned char bytes[kDatabaseRecordSize];
    EncodeDatabaseRecord(record, bytes);
    database.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  test::WriteFile(dir / "ALL.DB", database);

  const std::string nes_entry =
      "GAME.NES          2064 05-03-97  [NES /  /   ] [Tiny Quest                    ]\n" +
      ChecksumLine(nes_sum);
  const std::string note_entry =
      "NOTE.TXT             7 05-03-97  [UNKN/  /   ] [                              ]\n" +
      ChecksumLine(Cksum(note));
  // Identified as a decoded family: listed with its code, counted for none.
  const std::string snes_entry =
      "SNESLIKE.BIN     20000 05-03-97  [SNES/  /   ] [Snes Like [Game]              ]\n" +
      ChecksumLine(snes_sum);

  test::RunResult run =
      Scan(dir.path(), {"-db=ALL.DB", "-out=LIST.TXT", "-compfile=LIST.CMP", "roms/*.*"});
  EXPECT_EQ(run.status, 0);
  // Three files are counted but only the NES one raises a family count; the SNES total stays at
  // 0000.
  EXPECT_EQ(run.output, nes_entry + note_entry + snes_entry + Summary(3, 1));
  EXPECT_EQ(ReadFile(dir / "LIST.TXT"), WithCrLf(run.output));
  // Every entry is two lines of 79 characters and CR LF.
  EXPECT_EQ(ReadFile(dir / "LIST.CMP"), std::string("LIST.TXT\0", 9) + Record(0, 162, nes_sum) +
                                            Record(162, 324, Cksum(note)) +
                                            Record(324, 486, snes_sum));

  // What the database names is listed even under -i.
  test::RunResult ignored = Scan(dir.path(), {"-i", "-db=ALL.DB", "-l", "roms/*.*"});
  EXPECT_EQ(ignored.output, nes_entry + snes_entry + Summary(2, 1));
}

#endif  // VORNSCAN_PROGRAM

}  // namespace
}  // namespace vorn

// Images cut short at every boundary of every family's header, and images
// that shrink or vanish between their detection and their decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ident/decoders.h"
#include "ident/detect_format.h"
#include "listing/file_examination.h"
#include "listing/listing_prefix.h"
#include "listing/scan_files.h"
#include "listing/scan_output.h"
#include "refdata/comparison_record.h"
#include "scan/options.h"
#include "tests/reliability/listing_checks.h"
#include "tests/reliability/sample_image_set.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunProgram;
using test::SampleImages;
using test::TempDir;
using test::WriteFile;

// Where the header fields and blocks of the families begin and end: the
// copier header, the Genesis and Game Boy headers (plain, behind a copier
// header, and in the first SMD block), the Nintendo 64 header and boot code,
// and the SNES header blocks with their checksum pairs.
const uint32_t kBoundaries[] = {
    0x0,    0x1,    0x4,    0x10,   0x40,    0x80,    0x82,    0x100,   0x104,   0x134,
    0x144,  0x147,  0x14C,  0x150,  0x180,   0x1B0,   0x1F0,   0x200,   0x280,   0x282,
    0x300,  0x304,  0x334,  0x34C,  0x3F0,   0x400,   0x600,   0x2080,  0x2100,  0x2280,
    0x7FB0, 0x7FC0, 0x7FD5, 0x7FDC, 0x7FE0,  0x81B0,  0x81C0,  0x81D5,  0x81DC,  0x81E0,
    0xFFB0, 0xFFC0, 0xFFDC, 0xFFE0, 0x101B0, 0x101C0, 0x101DC, 0x101E0, 0x20000,
};

TEST(TruncatedImages, EveryCutImageGetsOneWholeEntryAndOneChainedRecord) {
  TempDir dir;
  std::string images = dir / "images";
  size_t files = 0;
  for (const auto& [name, bytes] : SampleImages(dir)) {
    std::set<uint32_t> cuts(std::begin(kBoundaries), std::end(kBoundaries));
    // An MGD image's halves, and the second half's header.
    cuts.insert(static_cast<uint32_t>(bytes.size() / 2));
    cuts.insert(static_cast<uint32_t>(bytes.size() / 2 + 0x80));
    cuts.insert(static_cast<uint32_t>(bytes.size() - 1));
    // Split-series names (NAME.1, NAMEA.EXT) would pull in other cut files.
    std::string stem = name.substr(0, name.rfind('.'));
    std::string extension = name.substr(name.rfind('.'));
    if (extension == ".1") extension = "_1.SMC";
    if (extension == ".2") extension = "_2.SMC";
    for (uint32_t cut : cuts) {
      if (cut >= bytes.size()) continue;
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "%06X_", cut);
      WriteFile(images + "/" + prefix + stem + extension, bytes.substr(0, cut));
      ++files;
    }
  }

  test::RunResult result = RunProgram(
      VORNSCAN_PROGRAM, {"-l", "-f", "-ns", "-dir=images", "-out=LIST.TXT", "-compfile=LIST.CMP"},
      dir.path());
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output.find("Could not"), std::string::npos) << result.output;
  const std::string listing = ReadFile(dir / "LIST.TXT");
  std::vector<std::string> lines = test::ListingLines(listing);
  EXPECT_EQ(lines.size(), 2 * files);
  std::vector<ComparisonRecord> records =
      test::ChainedRecords(ReadFile(dir / "LIST.CMP"), "LIST.TXT");
  ASSERT_EQ(records.size(), files);
  EXPECT_EQ(records.back().entry_end, listing.size());
  // Every entry is its two lines: the second begins with "[".
  for (const ComparisonRecord& record : records) {
    std::string entry = listing.substr(record.entry_start, record.entry_end - record.entry_start);
    size_t first_end = entry.find("\r\n");
    ASSERT_NE(first_end, std::string::npos);
    EXPECT_EQ(entry[first_end + 2], '[') << entry;
    EXPECT_EQ(entry.find("\r\n", first_end + 2), entry.size() - 2) << entry;
  }
}

TEST(ChangingImages, ShrunkOrVanishedAfterDetectionStillGivesAConsistentListing) {
  TempDir dir;
  const auto images = SampleImages(dir);
  enum class Change { kVanish, kEmpty, kHeaderOnly, kHalf };
  for (const auto& [name, bytes] : images) {
    for (Change change : {Change::kVanish, Change::kEmpty, Change::kHeaderOnly, Change::kHalf}) {
      // The dispatch hands the detector's open file on to the decoder; a
      // decoder may also be given only the name, and opens it again.
      for (bool handed_on : {true, false}) {
        SCOPED_TRACE(name + " change " + std::to_string(static_cast<int>(change)) +
                     (handed_on ? " open file handed on" : " by name"));
        const std::string path = dir / ("work/" + name);
        WriteFile(path, bytes);
        ScanSettings settings;
        settings.two_line = true;
        settings.want_checksum = true;
        settings.listing_file = true;
        settings.comparison_file = true;
        ScanOutput output;
        output.listing_file =
            OutputFile{OwnedFile(std::fopen((dir / "L.TXT").c_str(), "wb")), "L.TXT"};
        output.comparison_file =
            OutputFile{OwnedFile(std::fopen((dir / "L.CMP").c_str(), "wb")), "L.CMP"};
        WriteOutput(output.comparison_file, ComparisonHead("L.TXT"));
        FileExamination context(settings);
        context.path = path;
        context.listing_prefix = PlainFilePrefix(name, bytes.size(), FileDate{5, 3, 97});
        if (handed_on) context.image = OwnedFile(OpenRegularFile(path));
        DetectedKind kind = handed_on
                                ? DetectFormat(path, context.image.get(), bytes.size(),
                                               context.detected, context.entry.messages)
                                : DetectFormat(path, context.detected, context.entry.messages);
        if (kind == DetectedKind::kUnrecognised) {  // SPLIT.2
          context.image.Reset();
          (void)CloseScanFiles(output, settings);
          continue;
        }

        // The size the walk measured stays; the file changes under it (a
        // shorter file keeps its inode, so an open stream sees it shrink).
        switch (change) {
          case Change::kVanish: fs::remove(path); break;
          case Change::kEmpty: WriteFile(path, ""); break;
          case Change::kHeaderOnly: WriteFile(path, bytes.substr(0, 0x200)); break;
          case Change::kHalf: WriteFile(path, bytes.substr(0, bytes.size() / 2)); break;
        }
        testing::internal::CaptureStdout();
        ASSERT_TRUE(DecodeDetected(context, bytes.size(), context.detected.kind));
        AppendEntry(output, context.entry);  // as the writer does after the decoder
        std::fflush(stdout);
        const std::string screen = testing::internal::GetCapturedStdout();
        context.image.Reset();
        Status closed = CloseScanFiles(output, settings);
        ASSERT_TRUE(closed.ok()) << closed.message();

        const std::string listing = ReadFile(dir / "L.TXT");
        std::vector<std::string> lines = test::ListingLines(listing);
        std::vector<ComparisonRecord> records =
            test::ChainedRecords(ReadFile(dir / "L.CMP"), "L.TXT");
        if (change == Change::kVanish && !handed_on) {
          EXPECT_EQ(screen, "Could not open file " + path + "\n");
          EXPECT_TRUE(lines.empty());
          EXPECT_TRUE(records.empty());
        } else {
          EXPECT_EQ(lines.size(), 2u) << screen;
          ASSERT_EQ(records.size(), 1u);
          EXPECT_EQ(records[0].entry_end, listing.size());
        }
        fs::remove(path);
      }
    }
  }
}

}  // namespace
}  // namespace vorn

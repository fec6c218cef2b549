#include "ident/decoder_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ident/decoders.h"
#include "tests/support/decoder_run.h"

namespace vorn {
namespace {

using test::DecodedEntry;
using test::DecoderRun;
using test::TempDir;

// An image that vanished between the walk and its decoder: each decoder
// counts it for its family, names it, and gives it no line and no record.
TEST(BeginImageEntry, ImageThatVanishedIsCountedButNotListed) {
  struct Case {
    const char* name;
    ConsoleType family;
    std::function<void(FileExamination&)> decode;
  };
  // (The Genesis layout does not matter: the image is gone.)
  const Case cases[] = {
      {"GONE.SMC", kSuperNintendo, [](FileExamination& c) { DecodeSnes(c, 1049088); }},
      {"GONE.SMD", kGenesis, [](FileExamination& c) { DecodeGenesis(c, 512, {}); }},
      {"GONE.GB", kGameBoy, [](FileExamination& c) { DecodeGameBoy(c, 32768); }},
      {"GONE.V64", kNintendo64, [](FileExamination& c) { DecodeNintendo64(c, 1048576); }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    DecoderRun run(dir);
    run.settings.want_checksum = true;
    const std::string path = dir / c.name;
    DecodedEntry entry = run.Run(path, DetectedFormat{}, c.decode);
    EXPECT_EQ(entry.screen, "Could not open file " + path + "\n") << c.name;
    EXPECT_EQ(entry.listing, "") << c.name;
    EXPECT_EQ(entry.comparison, "") << c.name;
    FamilyCounts expected{};
    expected[c.family] = 1;
    EXPECT_EQ(run.output.family_counts, expected) << c.name;
  }
}

}  // namespace
}  // namespace vorn

// The digests that DAT files list, as the examination takes them of every
// file beside the checksum: of the plain dump that the test builds itself
// (from the sample builders' images, each cartridge written in each of its
// family's layouts), CRC-32 computed bit by bit here; and of the real ROMs of
// ../shared/realdata against what its two DATs list.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "listing/file_examination.h"
#include "listing/scan_output.h"
#include "scan/examine_file.h"
#include "tests/support/archive_builders.h"
#include "tests/support/nintendo64_images.h"
#include "tests/support/test_support.h"
#include "tools/sample_images.h"

namespace vorn {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The digests ExamineFile leaves on the entry of `path`, with the checksum
// wanted as -f wants it (and the listing as it would be without digests).
std::shared_ptr<const FileDigests> DigestsOf(const std::string& path, DigestsWanted wanted,
                                             std::string* messages = nullptr) {
  ScanSettings settings;
  settings.want_checksum = true;
  settings.digests = wanted;
  FileExamination examination(settings);
  ScanOptions options;
  FileToExamine file;
  file.path = path;
  file.size = ReadFile(path).size();
  ExamineFile(examination, options, file);
  if (messages != nullptr) *messages = examination.entry.messages;
  return examination.entry.digests;
}

DigestsWanted Wanted(bool crc32, bool strong) {
  DigestsWanted wanted;
  wanted.crc32 = crc32;
  wanted.sha1 = wanted.md5 = strong;
  return wanted;
}

const DigestsWanted kCrc = Wanted(true, false);
const DigestsWanted kAll = Wanted(true, true);

std::string Hex(const unsigned char* bytes, size_t length) {
  std::string text;
  char digits[3];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    text += digits;
  }
  return text;
}

template <size_t kSize>
std::string Hex(const std::optional<std::array<unsigned char, kSize>>& digest) {
  return digest ? Hex(digest->data(), kSize) : "none";
}

TEST(ImageDigests, EveryFamilyAndLayoutGivesItsPlainDumpAndWholeBytes) {
  TempDir dir;
  sample::WriteSnesSamples(dir.path());
  sample::WriteGenesisSamples(dir.path());
  sample::WriteGameBoySamples(dir.path());
  sample::WriteNintendo64Samples(dir.path());
  const std::string v64 = ReadFile(dir / "N64SAMPL.V64");
  std::string z64 = v64;  // big-endian: the two bytes of each word back in place
  for (size_t i = 0; i + 1 < z64.size(); i += 2) std::swap(z64[i], z64[i + 1]);
  WriteFile(dir / "N64SAMPL.Z64", z64);
  WriteFile(dir / "N64SAMPL.N64", test::Stored(z64, Nintendo64ByteOrder::kWordReversed));
  const std::string bin = ReadFile(dir / "GENSAMPL.BIN");
  const std::string split1 = ReadFile(dir / "SPLIT.1");
  const std::string split2 = ReadFile(dir / "SPLIT.2");
  std::string body(70000, '\0');
  std::mt19937 random(5);
  for (char& byte : body) byte = static_cast<char>(random());
  const std::string atari(1, '\x01');

  struct Case {
    std::string name;
    std::string file;   // written when not empty
    std::string plain;  // the plain dump
    std::string header;
    std::string whole = "";  // the file's bytes, when not the header and the plain dump
  };
  const std::string lorom = ReadFile(dir / "LOROM.SFC");
  const std::string hirom = ReadFile(dir / "HIROM.SFC");
  const std::string pocket = ReadFile(dir / "POCKETH.GB");
  const Case cases[] = {
      {"LOROM.SFC", "", lorom, ""},
      {"LOROM.SMC", "", lorom, ReadFile(dir / "LOROM.SMC").substr(0, 512)},
      {"HIROM.SFC", "", hirom, ""},
      {"HIROM.SWC", "", hirom, ReadFile(dir / "HIROM.SWC").substr(0, 512)},
      // The first file of a split image, matched with the bytes of all its parts.
      {"SPLIT.1", "", split1.substr(512) + split2.substr(512), split1.substr(0, 512)},
      {"GENSAMPL.SMD", "", bin, ReadFile(dir / "GENSAMPL.SMD").substr(0, 512),
       ReadFile(dir / "GENSAMPL.SMD")},
      {"GENSAMPL.MGD", "", bin, ""},
      {"GENSAMPL.BIN", "", bin, ""},
      {"POCKET.GB", "", ReadFile(dir / "POCKET.GB"), ""},
      {"POCKETH.GB", "", pocket.substr(512), pocket.substr(0, 512)},
      {"N64SAMPL.V64", "", z64, ""},
      {"N64SAMPL.Z64", "", z64, ""},
      {"N64SAMPL.N64", "", z64, ""},
      // Files no decoder takes, with the headers dumps are kept with.
      {"GAME.NES", std::string("NES\x1A", 4) + std::string(12, '\x01') + body, body,
       std::string("NES\x1A", 4) + std::string(12, '\x01')},
      {"GAME.FDS", std::string("FDS\x1A", 4) + std::string(12, '\x02') + body, body,
       std::string("FDS\x1A", 4) + std::string(12, '\x02')},
      {"GAME.LNX", "LYNX" + std::string(60, '\x03') + body, body, "LYNX" + std::string(60, '\x03')},
      {"GAME.A78", atari + "ATARI7800" + std::string(118, ' ') + body, body,
       atari + "ATARI7800" + std::string(118, ' ')},
      {"GAME.BIN", body, body, ""},
      {"LYNX.TXT", "LYNX", "LYNX", ""},  // no longer than the header: no header
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.file.empty()) WriteFile(dir / c.name, c.file);
    const std::shared_ptr<const FileDigests> digests = DigestsOf(dir / c.name, kCrc);
    ASSERT_NE(digests, nullptr);
    EXPECT_EQ(digests->plain.size, c.plain.size());
    EXPECT_EQ(digests->plain.crc32, test::Crc32(c.plain));
    EXPECT_FALSE(digests->plain.sha1);
    EXPECT_EQ(digests->header_size, c.header.size());
    if (c.header.empty()) {
      EXPECT_FALSE(digests->whole);
    } else {
      ASSERT_TRUE(digests->whole);
      EXPECT_EQ(digests->whole->size, c.header.size() + c.plain.size());
      EXPECT_EQ(digests->whole->crc32, test::Crc32(c.whole.empty() ? c.header + c.plain : c.whole));
    }
  }
  // One cartridge gives one SHA-1 and MD5 in every layout of its family,
  // those of its plain dump as sha1sum and md5sum give them; the whole bytes'
  // are the file's.
  auto sum = [&](const std::string& program, const std::string& path) {
    const std::string output = test::RunProgram(program, {path}).output;
    return output.substr(0, output.find(' '));
  };
  const auto smd = DigestsOf(dir / "GENSAMPL.SMD", kAll);
  const auto mgd = DigestsOf(dir / "GENSAMPL.MGD", kAll);
  ASSERT_TRUE(smd && mgd && smd->plain.sha1 && smd->plain.md5 && smd->whole);
  EXPECT_EQ(Hex(smd->plain.sha1), sum("/usr/bin/sha1sum", dir / "GENSAMPL.BIN"));
  EXPECT_EQ(Hex(smd->plain.md5), sum("/usr/bin/md5sum", dir / "GENSAMPL.BIN"));
  EXPECT_EQ(Hex(mgd->plain.sha1), Hex(smd->plain.sha1));
  EXPECT_EQ(Hex(mgd->plain.md5), Hex(smd->plain.md5));
  EXPECT_EQ(Hex(smd->whole->sha1), sum("/usr/bin/sha1sum", dir / "GENSAMPL.SMD"));
  EXPECT_EQ(Hex(smd->whole->md5), sum("/usr/bin/md5sum", dir / "GENSAMPL.SMD"));
  EXPECT_EQ(Hex(DigestsOf(dir / "N64SAMPL.N64", kAll)->plain.sha1),
            Hex(DigestsOf(dir / "N64SAMPL.V64", kAll)->plain.sha1));
  // The further parts of a split BIN or MGD image are not read: no digests
  // of its first file alone.
  WriteFile(dir / "GEN.1", bin);
  WriteFile(dir / "GEN.2", bin);
  EXPECT_EQ(DigestsOf(dir / "GEN.1", kCrc), nullptr);
  // None are taken when none are wanted; SHA-1 and MD5 of the plain dump
  // whatever its size, of the whole bytes only at a size that some loaded rom
  // lists.
  EXPECT_EQ(DigestsOf(dir / "LOROM.SMC", DigestsWanted{}), nullptr);
  DigestsWanted sized = kAll;
  sized.whole_sizes = std::make_shared<const DumpSizes>(DumpSizes{{lorom.size() + 1}, false});
  const auto smc = DigestsOf(dir / "LOROM.SMC", sized);
  ASSERT_TRUE(smc && smc->whole);
  EXPECT_TRUE(smc->plain.sha1 && smc->plain.md5);
  EXPECT_FALSE(smc->whole->sha1 || smc->whole->md5);
  EXPECT_EQ(smc->whole->crc32, test::Crc32(ReadFile(dir / "LOROM.SMC")));
  sized.whole_sizes =
      std::make_shared<const DumpSizes>(DumpSizes{{ReadFile(dir / "LOROM.SMC").size()}, false});
  EXPECT_TRUE(DigestsOf(dir / "LOROM.SMC", sized)->whole->sha1);
}

// An examination that serves file after file (as on the walk's own thread)
// carries no digests of one file into the entry of the next, whose digests
// could not be taken.
TEST(ImageDigests, NoneLingerFromTheFileBefore) {
  TempDir dir;
  sample::WriteSnesSamples(dir.path());
  std::filesystem::create_symlink("LOOP.2", dir / "LOOP.2");  // a part that cannot be opened
  WriteFile(dir / "LOOP.1", ReadFile(dir / "SPLIT.1"));
  ScanSettings settings;
  settings.want_checksum = true;
  settings.digests = kCrc;
  FileExamination examination(settings);
  ScanOutput output;
  ScanOptions options;
  for (const char* name : {"LOROM.SMC", "LOOP.1"}) {
    FileToExamine file;
    file.path = dir / name;
    file.size = ReadFile(file.path).size();
    ExamineFile(examination, options, file);
    EXPECT_EQ(examination.entry.digests != nullptr, std::string(name) == "LOROM.SMC") << name;
    testing::internal::CaptureStdout();
    AppendEntry(output, examination.entry);
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(examination.entry.digests, nullptr) << "the writer lets them go";
  }
}

// The real ROMs give the SHA-1 that headerless.dat lists (the plain dump:
// without the copier, iNES or Lynx header; color_test there is listed whole)
// and the MD5 that headered.dat lists (the whole file).
TEST(ImageDigests, RealRomsGiveWhatTheirDatsList) {
  const std::string roms = VORN_REALDATA "/roms";
  if (!test::FileExists(roms + "/speed_test_v51.smc")) {
    GTEST_SKIP() << "../shared/realdata is missing: the real ROMs are not tried";
  }
  TempDir dir;
  // The headerless SNES file and the Lynx file come out of their archives.
  const test::RunResult gunzip =
      test::RunProgram("/usr/bin/gzip", {"-dc", roms + "/speed_test_v51.sfc.gz"});
  ASSERT_EQ(gunzip.status, 0);
  WriteFile(dir / "speed_test_v51.sfc", gunzip.output);
  std::string lynx;
  if (test::FileExists("/usr/bin/unar")) {
    ASSERT_EQ(
        test::RunProgram("/usr/bin/unar", {"-q", "-o", dir.path(), roms + "/LCDTestROM.lnx.rar"})
            .status,
        0);
    lynx = dir / "LCDTestROM.lnx";
  }
  struct Case {
    std::string path;
    uint64_t plain_size;
    std::string plain_sha1;
    uint64_t whole_size;  // 0: no header
    std::string whole_md5;
  };
  std::vector<Case> cases = {
      {roms + "/speed_test_v51.smc", 65536, "2f2f061ee81bafb4c48b83993a56969012162d68", 66048,
       "472f75cef1da864a0b8839ea887eeebc"},
      {dir / "speed_test_v51.sfc", 65536, "2f2f061ee81bafb4c48b83993a56969012162d68", 0, ""},
      {roms + "/allpads.nes", 32768, "f181104ca6ea30fa166260ab29395ce1fcdaa48e", 32784,
       "dd0b01b99083da35b096da7818223802"},
      {roms + "/color_test.nintendoentertainmentsystem", 40960, "", 40976,
       "0c09743a41d469c1da119316a23f15ba"},
  };
  if (!lynx.empty()) {
    cases.push_back({lynx, 5302, "e2901046126153b318a09cc1476eec8afff0b698", 5366,
                     "1ea102719a2fc3b767df0d2d367a8371"});
  } else {
    std::printf("no Lynx ROM tried: unar is missing\n");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::shared_ptr<const FileDigests> digests = DigestsOf(c.path, kAll);
    ASSERT_NE(digests, nullptr);
    EXPECT_EQ(digests->plain.size, c.plain_size);
    if (!c.plain_sha1.empty()) {
      EXPECT_EQ(Hex(digests->plain.sha1), c.plain_sha1);
    }
    EXPECT_EQ(
        digests->plain.crc32,
        test::Crc32(ReadFile(c.path).substr(c.whole_size == 0 ? 0 : c.whole_size - c.plain_size)));
    if (c.whole_size == 0) {
      EXPECT_FALSE(digests->whole);
      continue;
    }
    ASSERT_TRUE(digests->whole);
    EXPECT_EQ(digests->whole->size, c.whole_size);
    EXPECT_EQ(Hex(digests->whole->md5), c.whole_md5);
    EXPECT_EQ(digests->whole->crc32, test::Crc32(ReadFile(c.path)));
  }
  // headerless.dat lists color_test whole, by its SHA-1.
  EXPECT_EQ(Hex(DigestsOf(roms + "/color_test.nintendoentertainmentsystem", kAll)->whole->sha1),
            "7f5a5f590c17b8178350f79883caa18d8df305a1");
}

// A part of a split image that is there but cannot be opened (no descriptor
// left, as the scan of a large tree may meet; a link that loops) is named, and
// the image is listed with no size or checksum of fewer parts: "??" and the
// checksum of no data, as for an image whose checksum could not be taken. A
// part that is not there ends the image, as before.
TEST(SplitImage, APartThatCannotBeOpenedIsNamedAndNoSizeOfFewerPartsIsListed) {
  TempDir dir;
  sample::WriteSnesSamples(dir.path());
  std::filesystem::create_directory(dir / "sp");
  WriteFile(dir / "sp/SPLIT.1", ReadFile(dir / "SPLIT.1"));
  WriteFile(dir / "sp/SPLIT.2", ReadFile(dir / "SPLIT.2"));
  // The shell closes what the test left open to it, so that the scan holds
  // only its standard streams, the folder and SPLIT.1 at the limit of 5.
  auto scan = [&](const std::string& limit) {
    return test::RunProgram(
        "/bin/bash",
        {"-c",
         "for f in /proc/$$/fd/*; do n=${f##*/}; if [ $n -gt 2 ]; then eval \"exec $n<&-\"; fi; "
         "done; " +
             limit + "exec \"$0\" -l -f -threads=1 -ns sp",
         VORNSCAN_PROGRAM},
        dir.path());
  };
  auto expect_unknown_size = [](const test::RunResult& run) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), "Could not open file sp/SPLIT.2\n");
    EXPECT_NE(run.output.find("[SNES/?"
                              "?/EUR] [VORN SAMPLE SPLIT             ]\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("[Checksum=0xFFFFFFFF           ]"), std::string::npos);
  };
  const test::RunResult whole = scan("");
  ASSERT_EQ(whole.status, 0);
  ASSERT_NE(whole.output.find("[SNES/02/EUR]"), std::string::npos) << whole.output;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // (The sanitizers' runtimes need descriptors of their own.)
  expect_unknown_size(scan("ulimit -n 5 && "));
#endif
  std::filesystem::remove(dir / "sp/SPLIT.2");
  std::filesystem::create_symlink("SPLIT.2", dir / "sp/SPLIT.2");
  expect_unknown_size(scan(""));
  std::filesystem::remove(dir / "sp/SPLIT.2");
  const test::RunResult alone = scan("");
  EXPECT_EQ(alone.output.find("Could not open"), std::string::npos);
  EXPECT_NE(alone.output.find("[SNES/01/EUR]"), std::string::npos) << alone.output;
}

}  // namespace
}  // namespace vorn

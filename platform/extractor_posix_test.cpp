// Reading archives through the platform's readers, with archives made by the
// real tools (zip, arj) and by the stored-method builders (LHA, RAR).
#include "platform/extractor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/archive_members.h"
#include "platform/memory_file.h"
#include "platform/platform.h"
#include "tests/support/archive_builders.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A directory iterator gives names in no specified order, so they are sorted to make comparisons
// stable.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test a fresh source tree, an empty destination folder and helpers to make and read
// archives. The archives are written beside src and files, so they never mix with what is
// extracted.
class Extract : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sizes 5000, 100 and 200 are chosen for the 250-byte budget used below.
    WriteFile(dir / "src/sub/BIG.BIN", std::string(5000, 'b'));
    WriteFile(dir / "src/SMALL.BIN", std::string(100, 's'));
    WriteFile(dir / "src/OTHER.TXT", "other");
    WriteFile(dir / "src/LAST.BIN", std::string(200, 'l'));
    // ExtractMembers opens the destination but does not make it; without this folder every read
    // would end as kUnreadable.
    ASSERT_EQ(mkdir((dir / "files").c_str(), 0700), 0);
  }
  void Make(const std::string& tool, const std::vector<std::string>& arguments) {
    // The tool runs inside src, so member names are relative to it and "../a.zip" lands one level
    // up.
    test::RunResult made = test::RunProgram(tool, arguments, dir / "src");
    // A fatal assertion in a helper leaves only the helper: the failure is recorded, but the
    // calling test goes on.
    ASSERT_EQ(made.status, 0) << made.output << made.errors;
  }
  ArchiveOutcome Read(ArchiveKind kind, const std::string& archive, uint64_t budget) {
    return ExtractMembers(
        kind, archive, dir / "staging", dir / "files",
        [](const std::string& name) { return name.find(".BIN") != std::string::npos; }, budget);
  }
  TempDir dir;
};

TEST_F(Extract, OnlyWantedMembersLandFlatAndAMemberPastTheBudgetIsNamed) {
  Make("/usr/bin/zip", {"-qr", "../a.zip", "sub", "SMALL.BIN", "OTHER.TXT", "LAST.BIN"});
  Make("/usr/bin/arj",
       {"a", "-y", "-r", "../a.arj", "sub/BIG.BIN", "SMALL.BIN", "OTHER.TXT", "LAST.BIN"});
  // The members are in the same order as in the archives made by the tools, because failed_members
  // is compared in archive order for every kind.
  const std::vector<test::Member> members = {{"sub/BIG.BIN", std::string(5000, 'b')},
                                             {"SMALL.BIN", std::string(100, 's')},
                                             {"OTHER.TXT", "other"},
                                             {"LAST.BIN", std::string(200, 'l')}};
  WriteFile(dir / "a.lzh", test::StoredLha(members));
  WriteFile(dir / "a.rar", test::StoredRar(members));
  struct Case {
    ArchiveKind kind;
    std::string archive;
  };
  // Read in process, an archive is found by a path of any length.
  for (const Case& c :
       {Case{kZip, dir / "a.zip"}, Case{kLzh, dir / "a.lzh"}, Case{kRar, dir / "a.rar"},
        Case{kArj, dir / "a.arj"}, Case{kRar, test::PathPastTheLimit(dir / "a.rar")}}) {
    // Cut to 200 characters, since the last case has a path longer than the system's limit and
    // would flood the output.
    SCOPED_TRACE(c.archive.substr(0, 200));
    // Everything fits.
    ArchiveOutcome all = Read(c.kind, c.archive, UINT64_MAX);
    EXPECT_EQ(all.status, ArchiveStatus::kRead);
    // OTHER.TXT was left out because it was not wanted, and that is not a failure.
    EXPECT_EQ(all.failed_members, std::vector<std::string>{});
    EXPECT_EQ(Names(dir / "files"), (std::vector<std::string>{"BIG.BIN", "LAST.BIN", "SMALL.BIN"}));
    EXPECT_EQ(ReadFile(dir / "files/BIG.BIN"), std::string(5000, 'b'));
    struct stat st;
    ASSERT_EQ(stat((dir / "files/BIG.BIN").c_str(), &st), 0);
    // The mode does not come from the archive: LandMember sets owner read and write after the
    // rename.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(test::FileExists(dir / "staging"));
    // Emptied so that files left from the unlimited read cannot pass for results of the tight one.
    std::filesystem::remove_all(dir / "files");
    std::filesystem::create_directory(dir / "files");

    // 250 bytes: BIG.BIN does not fit; SMALL.BIN does, and then LAST.BIN
    // (200 bytes) no longer fits beside it.
    ArchiveOutcome tight = Read(c.kind, c.archive, 250);
    // Members that fail do not change the status of the archive, which was still read to its end.
    EXPECT_EQ(tight.status, ArchiveStatus::kRead);
    // BIG.BIN needs 5000 of 250 bytes and fails without using up the budget. SMALL.BIN then takes
    // 100, and the 150 left are too few for the 200 of LAST.BIN.
    EXPECT_EQ(tight.failed_members, (std::vector<std::string>{"BIG.BIN", "LAST.BIN"}));
    EXPECT_EQ(Names(dir / "files"), std::vector<std::string>{"SMALL.BIN"});
    std::filesystem::remove_all(dir / "files");
    std::filesystem::create_directory(dir / "files");
  }
}

// Sets the unpacked size of the first member of a RAR 4 archive (its file
// header follows the 7-byte signature and the 13-byte main header) and
// mends that header's CRC-16.
std::string WithRarUnpackedSize(std::string archive, uint32_t size) {
  const size_t header = 7 + 13;
  std::string field;
  test::Put32(field, size);
  archive.replace(header + 11, 4, field);
  const size_t header_size = static_cast<unsigned char>(archive[header + 5]) |
                             static_cast<unsigned char>(archive[header + 6]) << 8;
  std::string crc;
  test::Put16(crc, test::Crc32(archive.substr(header + 2, header_size - 2)) & 0xFFFF);
  return archive.replace(header, 2, crc);
}

// Sets the unpacked size of the one member of a ZIP archive, in its local
// and its central header.
std::string WithZipUnpackedSize(std::string archive, uint32_t size) {
  std::string field;
  test::Put32(field, size);
  archive.replace(22, 4, field);
  return archive.replace(archive.find(std::string("PK\x01\x02", 4)) + 24, 4, field);
}

TEST_F(Extract, AMemberIsCompleteOnlyWhenItHoldsTheBytesItsHeaderDeclares) {
  // Stored members whose headers claim more bytes than they hold, or fewer,
  // between two that tell the truth: the data's checksum is right either way.
  std::string data(3000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13 + i / 7);
  const std::string last(200, 'l');
  const std::vector<test::Member> members = {
      {"GOOD.BIN", "good"},
      {"MORE.BIN", data, false, data.size() + 5000},
      {"LESS.BIN", data, false, data.size() - 100},
      {"LAST.BIN", last},
  };
  // A landed member: its name and the CRC-32 of the bytes it must hold.
  using Landed = std::vector<std::pair<std::string, uint32_t>>;
  struct Case {
    std::string name;
    ArchiveKind kind;
    std::string bytes;
    std::vector<std::string> failed;
    Landed landed;
  };
  const std::vector<std::string> liars = {"MORE.BIN", "LESS.BIN"};
  const Landed truthful = {{"GOOD.BIN", test::Crc32("good")}, {"LAST.BIN", test::Crc32(last)}};
  std::vector<Case> cases = {
      {"stored.zip", kZip, test::StoredZip(members), liars, truthful},
      {"stored.lzh", kLzh, test::StoredLha(members), liars, truthful},
      {"stored.lha", kLha, test::StoredLha(members), liars, truthful},
      {"stored.rar", kRar, test::StoredRar(members), liars, truthful},
      {"stored5.rar", kRar, test::StoredRar5(members), liars, truthful},
  };
  // Compressed members: a deflated one made by zip, and a real RAR 4 archive
  // of a compressed member when the real files are at hand.
  Make("/usr/bin/zip", {"-q", "../deflated.zip", "sub/BIG.BIN"});
  const std::string deflated = ReadFile(dir / "deflated.zip");
  const Landed big = {{"BIG.BIN", test::Crc32(std::string(5000, 'b'))}};
  cases.push_back({"more.zip", kZip, WithZipUnpackedSize(deflated, 5100), {"BIG.BIN"}, {}});
  cases.push_back({"less.zip", kZip, WithZipUnpackedSize(deflated, 4900), {"BIG.BIN"}, {}});
  cases.push_back({"deflated.zip", kZip, deflated, {}, big});
#ifdef VORN_REALDATA
  std::string rar = ReadFile(VORN_REALDATA "/roms/LCDTestROM.lnx.rar");
#else
  std::string rar;
#endif
  if (!rar.empty()) {
    // 5,366 bytes packed to 3,489; renamed so that it is wanted.
    rar.replace(rar.find("LCDTestROM.lnx"), 14, "LCDTestROM.BIN");
    rar = WithRarUnpackedSize(rar, 5366);
    const uint32_t crc = static_cast<unsigned char>(rar[36]) |
                         static_cast<unsigned char>(rar[37]) << 8 |
                         static_cast<unsigned char>(rar[38]) << 16 |
                         static_cast<uint32_t>(static_cast<unsigned char>(rar[39])) << 24;
    const std::vector<std::string> rom = {"LCDTestROM.BIN"};
    cases.push_back({"more.rar", kRar, WithRarUnpackedSize(rar, 5366 + 5000), rom, {}});
    cases.push_back({"less.rar", kRar, WithRarUnpackedSize(rar, 5366 - 100), rom, {}});
    cases.push_back({"compressed.rar", kRar, rar, {}, {{"LCDTestROM.BIN", crc}}});
  } else {
    std::printf("no compressed RAR member tried: ../shared/realdata is missing\n");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / c.name, c.bytes);
    ArchiveOutcome outcome = Read(c.kind, dir / c.name, UINT64_MAX);
    EXPECT_EQ(outcome.status, ArchiveStatus::kRead);
    EXPECT_EQ(outcome.failed_members, c.failed);
    Landed landed;
    for (const std::string& name : Names(dir / "files")) {
      landed.emplace_back(name, test::Crc32(ReadFile(dir / ("files/" + name))));
    }
    EXPECT_EQ(landed, c.landed);
    std::filesystem::remove_all(dir / "files");
    std::filesystem::create_directory(dir / "files");
  }
}

TEST_F(Extract, WhatIsNoArchiveOrAMissingProgramIsTheArchivesFailure) {
  WriteFile(dir / "not.zip", "this is no archive at all");
  EXPECT_EQ(Read(kZip, dir / "not.zip", UINT64_MAX).status, ArchiveStatus::kUnreadable);
  EXPECT_EQ(Read(kZip, dir / "missing.zip", UINT64_MAX).status, ArchiveStatus::kUnreadable);
  // The same bytes give another status here because this kind is read by an external program: it
  // starts, then fails on the file as a whole.
  EXPECT_EQ(Read(kArj, dir / "not.zip", UINT64_MAX).status, ArchiveStatus::kFailed);
  EXPECT_EQ(Names(dir / "files"), std::vector<std::string>{});
}

// Every member of `archive` as ExtractMembers hands it over: read into
// memory when `memory` is given, else landed in dir/files; and the failed.
struct Taken {
  std::vector<std::pair<std::string, std::string>> members;  // name, bytes
  std::vector<std::string> failed;
};

Taken TakeMembers(ArchiveKind kind, const std::string& archive, const TempDir& dir,
                  MemoryFiles* memory) {
  Taken taken;
  MemberSink sink;
  sink.reserve = [memory](const std::string&, uint64_t size) {
    return memory != nullptr && size != kUnknownSize ? memory->Take(size, false) : MemoryFile();
  };
  sink.take = [&taken](ExtractedMember member) {
    const int descriptor = member.memory ? member.memory.descriptor() : member.landed.get();
    std::string bytes(member.size, '\0');
    EXPECT_EQ(pread(descriptor, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    taken.members.emplace_back(member.name, bytes);
  };
  std::filesystem::remove_all(dir / "files");
  std::filesystem::create_directory(dir / "files");
  taken.failed = ExtractMembers(
                     kind, archive, dir / "staging", dir / "files",
                     [](const std::string&) { return true; }, UINT64_MAX, &sink)
                     .failed_members;
  return taken;
}

TEST_F(Extract, DeflatedZipMembersReadIntoMemoryHoldWhatLibarchiveExtracts) {
  // Members of every kind of data, deflated at several levels, and the same
  // archives with a byte of compressed data changed here and there: read
  // into memory (inflated here) and landed (through libarchive), each member
  // holds the same bytes and the same members fail.
  std::string noise(200000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  std::string rom;
  for (int i = 0; i < 300; ++i)
    rom += std::string(1 + i % 97, static_cast<char>(i)) + noise.substr(i * 31, 200);
  WriteFile(dir / "src/NOISE.BIN", noise);
  WriteFile(dir / "src/ROM.BIN", rom);
  WriteFile(dir / "src/EMPTY.BIN", "");
  WriteFile(dir / "src/TEXT.TXT", std::string(100000, 't'));
  MemoryFiles memory(uint64_t{64} << 20, 2);
  for (const char* level : {"-1", "-9"}) {
    const std::string archive = dir / (std::string("deflated") + level + ".zip");
    Make("/usr/bin/zip",
         {"-q", level, archive, "NOISE.BIN", "ROM.BIN", "EMPTY.BIN", "TEXT.TXT", "sub/BIG.BIN"});
    const std::string bytes = ReadFile(archive);
    for (size_t damage = 0; damage <= 12; ++damage) {
      SCOPED_TRACE(std::string(level) + " damage " + std::to_string(damage));
      std::string damaged = bytes;
      if (damage > 0) {
        const size_t at = 40 + damage * (bytes.size() - 300) / 13;
        damaged[at] = static_cast<char>(damaged[at] ^ (1 << (damage % 8)));
      }
      WriteFile(dir / "damaged.zip", damaged);
      const Taken in_memory = TakeMembers(kZip, dir / "damaged.zip", dir, &memory);
      const Taken landed = TakeMembers(kZip, dir / "damaged.zip", dir, nullptr);
      EXPECT_EQ(in_memory.failed, landed.failed);
      ASSERT_EQ(in_memory.members.size(), landed.members.size());
      for (size_t i = 0; i < landed.members.size(); ++i) {
        EXPECT_EQ(in_memory.members[i].first, landed.members[i].first);
        EXPECT_TRUE(in_memory.members[i].second == landed.members[i].second)
            << landed.members[i].first;
      }
      if (damage == 0) {
        EXPECT_EQ(landed.members.size(), 5u);
        EXPECT_EQ(landed.failed, std::vector<std::string>{});
      }
    }
  }
  EXPECT_LE(memory.taken(), uint64_t{2} * 200000);
}

TEST(MemberBaseName, IsTheLastPieceOfThePathOrNothingWhenThatIsNoUsableName) {
  using namespace std::string_literals;
  // Each pair is a path and the expected name. The s suffix keeps the full length of a literal
  // with a NUL in it; a plain literal would be cut at that byte.
  const std::pair<std::string, std::string> cases[] = {
      {"A.BIN", "A.BIN"},
      {"dir/sub/A.BIN", "A.BIN"},
      {"../../A.BIN", "A.BIN"},
      {"/tmp/A.BIN", "A.BIN"},
      {"dir\\A.BIN", "dir\\A.BIN"},  // a backslash is part of the name here
      {"", ""},
      {"dir/", ""},
      {".", ""},
      {"dir/..", ""},
      // A NUL byte would cut the name short where it is used: "A.SMC" would
      // land, though "A.SMC\0.TXT" was the name the patterns saw.
      {"A.SMC\0.TXT"s, ""},
      {"dir/.\0"s, ""},
      {"\0"s, ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(MemberBaseName(path), name) << path;
}

}  // namespace
}  // namespace vorn

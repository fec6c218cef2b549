// Members read into memory: a scan of archives whose members are far larger
// than its temp folder lists them all, with every checksum right, and leaves
// nothing there; the parts of a split image inside an archive, in whatever
// order the archive holds them, are checked together as on disk; and each
// member's JSON object carries the digests a plain file of its bytes gets.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/reliability/sample_image_set.h"
#include "tests/support/archive_builders.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::Member;
using test::ReadFile;
using test::RunProgram;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

RunResult Scan(const TempDir& dir, const std::vector<std::string>& arguments) {
  return RunProgram(VORNSCAN_PROGRAM, arguments, dir.path(), {"VORNSCAN="});
}

// The two lines of the entry whose first line begins with `start` in a
// two-line listing, or "" when there is none.
std::string EntryOf(const std::string& listing, const std::string& start) {
  const size_t at = listing.find(start);
  if (at == std::string::npos) return "";
  const size_t second = listing.find('\n', at) + 1;
  return listing.substr(at, listing.find('\n', second) + 1 - at);
}

// An entry without its name columns (which differ between a plain file and a
// member).
std::string Columns(const std::string& entry) {
  const size_t group = entry.find("  [");
  return group == std::string::npos ? entry : entry.substr(group);
}

// A tmpfs of 128 KiB mounted for the test's life.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::string& path) : path_(path) {
    fs::create_directories(path);
    if (mount("tmpfs", path.c_str(), "tmpfs", 0, "size=128k,mode=0755") == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~SmallTmpfs() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string error_;
};

// The JSON object of `path` among `json` (JSON Lines), or "" when none.
std::string JsonOf(const std::string& json, const std::string& path) {
  const std::string lines = "\n" + json;
  const size_t at = lines.find("\n{\"path\":\"" + path + "\",");
  if (at == std::string::npos) return "";
  return lines.substr(at + 1, lines.find('\n', at + 1) - at - 1);
}

// A JSON object without what tells a member from a plain file: the archive's
// path before the paths, its "archive" and "member", and "mtime".
std::string Comparable(std::string object, const std::string& archive) {
  for (const std::string key : {"\"archive\":", "\"member\":", "\"mtime\":"}) {
    const size_t at = object.find(key);
    if (at == std::string::npos) continue;
    const size_t end = object.find("\",", at + key.size() + 1);
    object.erase(at, end + 2 - at);
  }
  const std::string prefix = "\"" + archive + "/";
  for (size_t at; (at = object.find(prefix)) != std::string::npos;)
    object.erase(at + 1, archive.size() + 1);
  return object;
}

TEST(ArchivesInMemory, MembersGetTheJsonObjectAndTheDigestsOfAPlainFile) {
  TempDir dir;
  const auto images = test::SampleImages(dir);
  std::vector<Member> members;
  for (const auto& [name, bytes] : images) {
    members.push_back({name, bytes});
    WriteFile(dir / ("plain/" + name), bytes);
  }
  // Stored and deflated ZIP members (the second inflated by the scan itself),
  // RAR 5 and 7z ones.
  std::vector<std::string> archives = {"STORED.zip", "STORED.rar"};
  WriteFile(dir / "roms/STORED.zip", test::StoredZip(members));
  WriteFile(dir / "roms/STORED.rar", test::StoredRar5(members));
  std::vector<std::string> names;
  for (const Member& member : members) names.push_back(member.name);
  const std::string zip = test::FindProgram("zip");
  if (!zip.empty()) {
    std::vector<std::string> arguments = {"-q", dir / "roms/DEFLATED.zip"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    ASSERT_EQ(RunProgram(zip, arguments, dir / "plain").status, 0);
    archives.push_back("DEFLATED.zip");
  }
  const std::string seven_zip = test::SevenZipProgram();
  if (!seven_zip.empty()) {
    std::vector<std::string> arguments = {"a", "-bd", dir / "roms/SOLID.7z"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    ASSERT_EQ(RunProgram(seven_zip, arguments, dir / "plain").status, 0);
    archives.push_back("SOLID.7z");
  }
  // The DAT digests that the benchmarks ask for, all of them.
  const std::vector<std::string> environment = {"VORNSCAN=", "VORN_BENCH_DIGESTS=crc32,sha1,md5"};
  ASSERT_EQ(RunProgram(VORNSCAN_PROGRAM, {"-f", "-ns", "-dir=plain", "-json=P.JSON"}, dir.path(),
                       environment)
                .status,
            0);
  const std::string plain = ReadFile(dir / "P.JSON");
  for (const char* threads : {"-threads=1", "-threads=16"}) {
    SCOPED_TRACE(threads);
    const RunResult r =
        RunProgram(VORNSCAN_PROGRAM,
                   {"-zip", "-rar", "-7z", "-f", "-ns", "-dir=roms", "-json=R.JSON", threads},
                   dir.path(), environment);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string listed = ReadFile(dir / "R.JSON");
    for (const std::string& archive : archives) {
      for (const std::string& name : names) {
        const std::string expected = JsonOf(plain, name);
        ASSERT_NE(expected.find("\"crc32\":"), std::string::npos) << expected;
        const std::string object = JsonOf(listed, archive + "/" + name);
        EXPECT_NE(object.find("\"archive\":\"" + archive + "\",\"member\":\"" + name + "\","),
                  std::string::npos)
            << object;
        EXPECT_EQ(Comparable(object, archive), Comparable(expected, archive)) << archive;
      }
    }
  }
}

TEST(ArchivesInMemory, MembersFarLargerThanTheTempFolderAreListedWithTheirChecksums) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a 128 KiB tmpfs needs root";
  TempDir dir;
  SmallTmpfs tmpfs(dir / "small");
  if (!tmpfs.mounted()) GTEST_SKIP() << "no tmpfs could be mounted: " << tmpfs.error();

  // Archives of one to three members of 4 MiB each, stored and deflated.
  std::mt19937 random(3);
  std::vector<Member> all;
  for (int a = 0; a < 6; ++a) {
    std::vector<Member> members;
    for (int m = 0; m <= a % 3; ++m) {
      std::string bytes(4 << 20, '\0');
      for (size_t i = 0; i < bytes.size(); i += 4096) {
        for (size_t j = 0; j < 64; ++j) bytes[i + j] = static_cast<char>(random());
      }
      members.push_back({"M" + std::to_string(a) + std::to_string(m) + ".BIN", bytes});
      WriteFile(dir / ("plain/" + members.back().name), bytes);
    }
    WriteFile(dir / ("roms/S" + std::to_string(a) + ".zip"), test::StoredZip(members));
    WriteFile(dir / ("roms/R" + std::to_string(a) + ".rar"), test::StoredRar5(members));
    all.insert(all.end(), members.begin(), members.end());
  }
  const std::string zip = test::FindProgram("zip");
  if (!zip.empty()) {
    std::vector<std::string> arguments = {"-q", dir / "roms/deflated.zip"};
    for (const Member& member : all) arguments.push_back(member.name);
    ASSERT_EQ(RunProgram(zip, arguments, dir / "plain").status, 0);
  }

  const RunResult plain = Scan(dir, {"-l", "-f", "-ns", "-dir=plain"});
  for (const char* threads : {"-threads=1", "-threads=8"}) {
    SCOPED_TRACE(threads);
    const RunResult r =
        Scan(dir, {"-zip", "-rar", "-l", "-f", "-dir=roms", "-temp=" + (dir / "small"), threads});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Could not"), std::string::npos) << r.output;
    for (const Member& member : all) {
      const std::string expected = Columns(EntryOf(plain.output, member.name + " "));
      ASSERT_NE(expected, "") << plain.output;
      for (const std::string archive : {"S", "R"}) {
        const std::string name = archive + member.name.substr(1, 1);
        const std::string start = (name + ".zip          ").substr(0, 12);
        const std::string listed = EntryOf(
            r.output, (archive == "S" ? start : name + ".rar      ") + "  File=" + member.name);
        EXPECT_EQ(Columns(listed), expected) << member.name << " in " << name;
      }
      if (!zip.empty()) {
        EXPECT_EQ(Columns(EntryOf(r.output, "deflated.zip  File=" + member.name)), expected);
      }
    }
    // The temp folder holds the empty scratch folder and nothing else.
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "small")) {
      left.push_back(entry.path().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{dir / "small/VORNINFO.XXX"});
  }
}

TEST(ArchivesInMemory, APartOfASplitImageInAnArchiveIsFoundWhateverTheOrder) {
  TempDir dir;
  const auto images = test::SampleImages(dir);
  std::string split_first, split_second, hirom;
  for (const auto& [name, bytes] : images) {
    if (name == "SPLIT.1") split_first = bytes;
    if (name == "SPLIT.2") split_second = bytes;
    if (name == "HIROM.SFC") hirom = bytes;
  }
  ASSERT_FALSE(split_first.empty());
  ASSERT_FALSE(split_second.empty());
  ASSERT_FALSE(hirom.empty());
  const size_t half = hirom.size() / 2;
  // Numbered and lettered series, of a LoROM image and of a HiROM one, whose
  // checksum reads every part.
  const std::vector<std::vector<Member>> series = {
      {{"SPLIT.1", split_first}, {"SPLIT.2", split_second}},
      {{"GAMEA.SMC", split_first}, {"GAMEB.SMC", split_second}},
      {{"HIA.SFC", hirom.substr(0, half)}, {"HIB.SFC", hirom.substr(half)}},
  };
  int archives = 0;
  for (const std::vector<Member>& parts : series) {
    SCOPED_TRACE(parts[0].name);
    fs::remove_all(dir / "plain");
    fs::remove_all(dir / "roms");
    for (const Member& part : parts) WriteFile(dir / ("plain/" + part.name), part.data);
    const std::vector<Member> reversed = {parts[1], parts[0]};
    // In order, the second part first, and the second part twice (the later
    // one counts).
    std::vector<Member> twice = {{parts[1].name, "an earlier copy"}, parts[0], parts[1]};
    WriteFile(dir / "roms/ORDER.zip", test::StoredZip(parts));
    WriteFile(dir / "roms/REVERSE.zip", test::StoredZip(reversed));
    WriteFile(dir / "roms/TWICE.rar", test::StoredRar(twice));
    archives += 3;
    const RunResult plain = Scan(dir, {"-l", "-f", "-ns", "-dir=plain"});
    const std::string head = Columns(EntryOf(plain.output, parts[0].name + " "));
    ASSERT_NE(head.find("Checksum=0x"), std::string::npos) << plain.output;
    for (const char* threads : {"-threads=1", "-threads=4"}) {
      const RunResult r = Scan(dir, {"-zip", "-rar", "-l", "-f", "-ns", "-dir=roms", threads});
      ASSERT_EQ(r.status, 0) << r.output;
      for (const std::string archive : {"ORDER.zip   ", "REVERSE.zip ", "TWICE.rar   "}) {
        EXPECT_EQ(Columns(EntryOf(r.output, archive + "  File=" + parts[0].name)), head)
            << archive << threads << "\n"
            << r.output;
      }
    }
  }
  EXPECT_GT(archives, 0);
}

}  // namespace
}  // namespace vorn

// The scan on many threads against the scan on one: random trees of every
// family, split sets, unknown files of every size, a database, archives of
// every kind with damaged, encrypted and oversized members, scanned with one
// thread and with eight must give the same screen, listing file and
// comparison file byte for byte.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/reliability/sample_image_set.h"
#include "tests/support/archive_builders.h"
#include "tests/support/record_files.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunProgram;
using test::RunResult;
using test::SampleImages;
using test::TempDir;
using test::WriteFile;

std::string RandomBytes(std::mt19937& random, size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// A tree of folders up to three deep: copies of the sample images under their
// own names and under others, split sets, unknown files from empty to a few
// hundred KiB (some of 512-byte multiples), ZIP archives of images and
// unknown files, one of them with a member whose bytes do not fit its CRC.
void BuildRandomTree(const std::string& top, unsigned seed,
                     const std::vector<std::pair<std::string, std::string>>& images) {
  std::mt19937 random(seed);
  std::vector<std::string> folders = {top};
  for (int i = 0; i < 6; ++i) {
    const std::string parent = folders[random() % folders.size()];
    folders.push_back(parent + "/D" + std::to_string(i));
  }
  const std::string extensions[] = {".SMC", ".BIN", ".GB", ".V64", ".DAT", ".TXT", ""};
  for (size_t f = 0; f < folders.size(); ++f) {
    const std::string& folder = folders[f];
    fs::create_directories(folder);
    const int files = 10 + static_cast<int>(random() % 30);
    for (int i = 0; i < files; ++i) {
      const std::string name = folder + "/F" + std::to_string(i);
      switch (random() % 4) {
        case 0: {
          const auto& image = images[random() % images.size()];
          WriteFile(folder + "/" + std::to_string(i) + image.first, image.second);
          break;
        }
        case 1: {
          const auto& image = images[random() % images.size()];
          WriteFile(name + extensions[random() % 7], image.second);
          break;
        }
        case 2: {
          // Split sets: NAME.1, NAME.2 (and NAMEA, NAMEB), parts of a real image.
          const auto& image = images[random() % images.size()];
          const size_t half = image.second.size() / 2;
          if (random() % 2 == 0) {
            WriteFile(name + ".1", image.second.substr(0, half));
            WriteFile(name + ".2", image.second.substr(half));
          } else {
            WriteFile(name + "A.SMC", image.second.substr(0, half));
            WriteFile(name + "B.SMC", image.second.substr(half));
          }
          break;
        }
        default: {
          size_t size = random() % (300 * 1024);
          if (random() % 3 == 0) size = (size / 512) * 512 + (random() % 2) * 512;
          if (random() % 8 == 0) size = random() % 16;
          WriteFile(name + extensions[random() % 7], RandomBytes(random, size));
          break;
        }
      }
    }
    if (f % 2 == 0) {
      std::vector<test::Member> members;
      for (int m = 0; m < 4; ++m) {
        const auto& image = images[random() % images.size()];
        std::string member_name = "M";
        member_name += std::to_string(m);
        member_name += image.first;
        members.push_back({member_name, image.second});
      }
      members.push_back({"JUNK.DAT", RandomBytes(random, random() % 70000)});
      WriteFile(folder + "/GAMES" + std::to_string(f) + ".ZIP", test::StoredZip(members));
      // Stored members: a byte changed in the first one's data breaks its CRC.
      std::string damaged = test::StoredZip(members);
      const size_t data_start = 30 + members[0].name.size();
      damaged[data_start + 1000] = static_cast<char>(damaged[data_start + 1000] ^ 0x5A);
      WriteFile(folder + "/BROKEN" + std::to_string(f) + ".ZIP", damaged);
    }
  }
}

// Members for an archive: sample images under their own names and others,
// the two parts of a split image (in order, or the second first), unknown
// bytes, and a name twice (the later member takes the earlier one's place).
std::vector<test::Member> RandomMembers(
    std::mt19937& random, const std::vector<std::pair<std::string, std::string>>& images) {
  std::vector<test::Member> members;
  const int count = 1 + static_cast<int>(random() % 6);
  for (int m = 0; m < count; ++m) {
    const auto& image = images[random() % images.size()];
    switch (random() % 5) {
      case 0: members.push_back({image.first, image.second}); break;
      case 1: members.push_back({"M" + std::to_string(m) + ".BIN", image.second}); break;
      case 2: {
        const size_t half = image.second.size() / 2;
        std::vector<test::Member> parts = {
            {"P" + std::to_string(m) + "A.SMC", image.second.substr(0, half)},
            {"P" + std::to_string(m) + "B.SMC", image.second.substr(half)}};
        if (random() % 2 == 0) std::swap(parts[0], parts[1]);
        members.insert(members.end(), parts.begin(), parts.end());
        break;
      }
      case 3:
        members.push_back(
            {"U" + std::to_string(m) + ".DAT", RandomBytes(random, random() % 90000)});
        break;
      default: members.push_back({"TWICE.BIN", RandomBytes(random, 100 + random() % 5000)}); break;
    }
  }
  return members;
}

// Writes `members` into `folder` (their names flat, a later one of a name in
// place of the earlier) for a real archiver, and gives their names, each
// once.
std::vector<std::string> WriteMembers(const std::string& folder,
                                      const std::vector<test::Member>& members) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<std::string> names;
  for (const test::Member& member : members) {
    WriteFile(folder + "/" + member.name, member.data);
    if (std::find(names.begin(), names.end(), member.name) == names.end()) {
      names.push_back(member.name);
    }
  }
  return names;
}

// Runs a real archiver in `folder`; false when it failed.
bool Archive(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& folder) {
  return RunProgram(program, arguments, folder).status == 0;
}

// A tree of folders, each with archives of every kind (ZIP, LHA, LZH and RAR
// 4 and 5 built byte by byte; deflated and encrypted ZIP, ARJ and 7z, solid
// or not, made by the real tools when they are installed), some with a member
// whose bytes do not fit its checksum, one that declares more bytes than it
// holds or more than any memory or disk holds, beside plain files.
void BuildArchiveTree(const std::string& top, unsigned seed,
                      const std::vector<std::pair<std::string, std::string>>& images) {
  std::mt19937 random(seed);
  const std::string zip = test::FindProgram("zip");
  const std::string arj = test::FindProgram("arj");
  const std::string seven_zip = test::SevenZipProgram();
  const std::string src = top + ".src";
  for (int f = 0; f < 5; ++f) {
    const std::string folder = top + (f == 0 ? "" : "/D" + std::to_string(f));
    fs::create_directories(folder);
    for (int a = 0; a < 8; ++a) {
      std::vector<test::Member> members = RandomMembers(random, images);
      const std::string name = folder + "/A" + std::to_string(a);
      const int kind = static_cast<int>(random() % 8);
      if (random() % 4 == 0) {
        // Its first member damaged (stored archives), or lying about its size.
        test::Member& first = members.front();
        if (random() % 2 == 0) {
          first.declared_size = first.data.size() + 1 + random() % 1000;
        } else if (!first.data.empty()) {
          first.data[first.data.size() / 2] ^= 0x5A;
        }
      }
      switch (kind) {
        case 0: {
          std::string bytes = test::StoredZip(members);
          if (random() % 3 == 0)
            bytes[30 + members[0].name.size() + members[0].data.size() / 3] ^= 1;
          WriteFile(name + ".zip", bytes);
          break;
        }
        case 1: WriteFile(name + ".lzh", test::StoredLha(members)); break;
        case 2: WriteFile(name + ".LHA", test::StoredLha(members)); break;
        case 3: {
          test::Member huge{"HUGE.BIN", RandomBytes(random, 3000)};
          huge.declared_size = uint64_t{1} << 62;
          if (random() % 2 == 0) members.insert(members.begin() + 1, huge);
          WriteFile(name + ".rar", test::StoredRar(members));
          break;
        }
        case 4: WriteFile(name + ".RAR", test::StoredRar5(members)); break;
        case 5:
          if (zip.empty()) break;
          for (const std::string& m : WriteMembers(src, members)) {
            std::vector<std::string> arguments = {"-q", name + ".zip", m};
            if (random() % 5 == 0) arguments.insert(arguments.begin(), {"-P", "secret"});
            EXPECT_TRUE(Archive(zip, arguments, src));
          }
          break;
        case 6: {
          if (arj.empty()) break;
          std::vector<std::string> arguments = {"a", "-y", name + ".arj"};
          if (random() % 4 == 0) arguments.push_back("-gsecret");
          for (const std::string& m : WriteMembers(src, members)) arguments.push_back(m);
          EXPECT_TRUE(Archive(arj, arguments, src));
          break;
        }
        default: {
          if (seven_zip.empty()) break;
          std::vector<std::string> arguments = {"a", "-bd", random() % 2 ? "-ms=on" : "-ms=off",
                                                name + ".7z"};
          if (random() % 5 == 0) arguments.push_back("-psecret");
          for (const std::string& m : WriteMembers(src, members)) arguments.push_back(m);
          EXPECT_TRUE(Archive(seven_zip, arguments, src));
          if (random() % 3 == 0) {
            std::string bytes = ReadFile(name + ".7z");
            bytes[32 + random() % (bytes.size() / 2)] ^= 0x21;
            WriteFile(name + ".7z", bytes);
          }
          break;
        }
      }
    }
    WriteFile(folder + "/PLAIN.BIN", RandomBytes(random, 5000));
  }
  fs::remove_all(src);
}

// A sorted database that names every fourth checksum of `listing` (a
// two-line listing with checksums) as a cartridge of one of the families.
std::string DatabaseFor(const std::string& listing) {
  std::vector<uint32_t> checksums;
  const std::regex checksum_text("Checksum=0x([0-9A-F]{8})");
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), checksum_text);
       it != std::sregex_iterator(); ++it) {
    checksums.push_back(static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)));
  }
  std::sort(checksums.begin(), checksums.end());
  checksums.erase(std::unique(checksums.begin(), checksums.end()), checksums.end());
  std::vector<test::DatabaseEntry> entries;
  for (size_t i = 0; i < checksums.size(); i += 4) {
    entries.push_back(
        {checksums[i], static_cast<uint8_t>(1 + i % 12), "KNOWN " + std::to_string(i)});
  }
  return test::DatabaseFile(entries);
}

struct ScanOutput {
  RunResult run;
  std::string listing;
  std::string comparison;
};

ScanOutput Scan(const TempDir& dir, std::vector<std::string> arguments,
                const std::vector<std::string>& environment = {}) {
  fs::remove(dir / "L.TXT");
  fs::remove(dir / "L.CMP");
  ScanOutput output;
  output.run = RunProgram(VORNSCAN_PROGRAM, arguments, dir.path(), environment);
  if (fs::exists(dir / "L.TXT")) output.listing = ReadFile(dir / "L.TXT");
  if (fs::exists(dir / "L.CMP")) output.comparison = ReadFile(dir / "L.CMP");
  return output;
}

void ExpectSame(const ScanOutput& one, const ScanOutput& many, const std::string& what) {
  EXPECT_EQ(one.run.status, many.run.status) << what;
  EXPECT_EQ(one.run.output, many.run.output) << what;
  EXPECT_EQ(one.listing, many.listing) << what;
  EXPECT_EQ(one.comparison, many.comparison) << what;
}

TEST(ThreadedScan, EveryThreadCountGivesTheOneThreadOutputByteForByte) {
  TempDir dir;
  const auto images = SampleImages(dir);
  for (unsigned seed : {1u, 2u, 3u}) {
    const std::string tree = dir / ("tree" + std::to_string(seed));
    BuildRandomTree(tree, seed, images);
    const std::string dir_option = "-dir=" + tree;

    const ScanOutput first = Scan(dir, {dir_option, "-r", "-l", "-f", "-out=L.TXT", "-threads=1"});
    ASSERT_EQ(first.run.status, 0) << first.run.output;
    WriteFile(dir / "DB.DAT", DatabaseFor(first.listing));

    const std::vector<std::vector<std::string>> option_sets = {
        {"-r", "-l", "-f", "-db=DB.DAT", "-out=L.TXT", "-compfile=L.CMP", "-zip"},
        {"-r", "-i", "-db=DB.DAT", "-zip", "-out=L.TXT"},
        {"-r", "-l", "-zip"},
        {"-r", "-f", "-ns", "-i"},
        {"-l", "-f", "*.1", "*.SMC", "-x=*B.SMC"},
    };
    for (std::vector<std::string> options : option_sets) {
      options.insert(options.begin(), dir_option);
      std::string what = "seed " + std::to_string(seed) + ":";
      for (const std::string& o : options) what += " " + o;
      std::vector<std::string> one = options, many = options;
      one.push_back("-threads=1");
      many.push_back("-threads=8");
      const ScanOutput by_one = Scan(dir, one);
      ASSERT_EQ(by_one.run.status, 0) << what << "\n" << by_one.run.output;
      ExpectSame(by_one, Scan(dir, many), what + " -threads=8");
      ExpectSame(by_one, Scan(dir, options, {"VORNSCAN=-threads=2"}),
                 what + " VORNSCAN=-threads=2");
    }
    // The damaged members were named, between the entries.
    const ScanOutput archives = Scan(dir, {dir_option, "-r", "-zip", "-threads=8"});
    EXPECT_NE(archives.run.output.find("Could not extract M0"), std::string::npos);
  }
}

// Small files: the workers open and measure each file themselves, in batches
// that grow as the files prove small, until the larger files in D4 end that.
// The run's own listing and comparison files in the scanned folder, a link,
// an empty file and a file that cannot be opened are treated as by one thread.
// Archives of every kind, several in a folder, read on many threads at once
// and their members examined as they come, give the one-thread output; so
// does a scan whose temp folder holds nothing (every member in memory).
TEST(ThreadedScan, ArchivesOfEveryKindGiveTheOneThreadOutputByteForByte) {
  TempDir dir;
  const auto images = SampleImages(dir);
  for (unsigned seed : {4u, 5u}) {
    const std::string tree = dir / ("arc" + std::to_string(seed));
    BuildArchiveTree(tree, seed, images);
    const std::string dir_option = "-dir=" + tree;
    const std::vector<std::vector<std::string>> option_sets = {
        {"-r", "-l", "-f", "-allarc", "-out=L.TXT", "-compfile=L.CMP"},
        {"-r", "-i", "-f", "-allarc", "-out=L.TXT"},
        {"-r", "-l", "-zip", "-7z", "-rar", "*.SMC", "*.BIN", "-x=TWICE*"},
    };
    for (std::vector<std::string> options : option_sets) {
      options.insert(options.begin(), dir_option);
      std::string what = "seed " + std::to_string(seed) + ":";
      for (const std::string& o : options) what += " " + o;
      std::vector<std::string> one = options, many = options;
      one.push_back("-threads=1");
      const ScanOutput by_one = Scan(dir, one);
      ASSERT_EQ(by_one.run.status, 0) << what << "\n" << by_one.run.output;
      for (const char* threads : {"-threads=2", "-threads=8", "-threads=16"}) {
        many.push_back(threads);
        ExpectSame(by_one, Scan(dir, many), what + " " + threads);
        many.pop_back();
      }
    }
    const ScanOutput archives = Scan(dir, {dir_option, "-r", "-allarc", "-threads=8"});
    EXPECT_NE(archives.run.output.find("Could not extract"), std::string::npos);
    EXPECT_NE(archives.run.output.find("File=P"), std::string::npos);
  }
}

TEST(ThreadedScan, SmallFilesOpenedByTheWorkersGiveTheOneThreadOutput) {
  TempDir dir;
  std::mt19937 random(7);
  const std::vector<fs::path> folders = {dir.path(), dir / "D1", dir / "D2",
                                         dir / "D3", dir / "D4", dir / "D5"};
  for (const fs::path& folder : folders) {
    fs::create_directories(folder);
    const bool larger = folder.filename() == "D4";
    for (int i = 0; i < (larger ? 40 : 400); ++i) {
      std::string name = std::to_string(i);
      name += ".BIN";
      const size_t size = larger ? 60000 + random() % 200000 : random() % 5000;
      WriteFile(folder / name, RandomBytes(random, size));
    }
  }
  WriteFile(dir / "EMPTY.BIN", "");
  fs::create_symlink("3.BIN", dir / "LINK.BIN");
  WriteFile(dir / "CLOSED.BIN", "closed");
  fs::permissions(dir / "CLOSED.BIN", fs::perms::none);
  const bool can_open_anything = geteuid() == 0;

  const std::vector<std::vector<std::string>> option_sets = {
      {"-r", "-l", "-f", "-out=L.TXT", "-compfile=L.CMP"},
      {"-r", "-ns"},
  };
  for (const std::vector<std::string>& options : option_sets) {
    std::string what;
    for (const std::string& o : options) what += " " + o;
    std::vector<std::string> one = options, many = options;
    one.push_back("-threads=1");
    many.push_back("-threads=8");
    const ScanOutput by_one = Scan(dir, one);
    ASSERT_EQ(by_one.run.status, 0) << what << "\n" << by_one.run.output;
    EXPECT_EQ(by_one.listing.find("L.TXT"), std::string::npos) << what;
    EXPECT_EQ(by_one.listing.find("L.CMP"), std::string::npos) << what;
    if (!can_open_anything) {
      EXPECT_NE(by_one.run.output.find("CLOSED.BIN"), std::string::npos) << what;
    }
    for (int run = 0; run < 3; ++run) ExpectSame(by_one, Scan(dir, many), what + " -threads=8");
    many.back() = "-threads=2";
    ExpectSame(by_one, Scan(dir, many), what + " -threads=2");
  }
  fs::permissions(dir / "CLOSED.BIN", fs::perms::owner_all);
}

// One small file in each of many folders: each file handed over unopened
// holds its folder open until a worker opens it. Under a low limit on open
// descriptors sixteen threads still open every file and folder one thread
// opens.
TEST(ThreadedScan, ALowDescriptorLimitGivesTheOneThreadOutput) {
  TempDir dir;
  std::mt19937 random(11);
  for (int i = 0; i < 600; ++i) {
    const std::string number = std::to_string(1000 + i);
    const fs::path folder = dir / ("D" + number);
    fs::create_directories(folder);
    WriteFile(folder / ("G" + number + ".BIN"), RandomBytes(random, random() % 60000));
  }
  // A DAT that takes a while to read: the files of one folder examined
  // meanwhile are held open for their look-ups, as far as the limit leaves
  // room. It knows one.
  TempDir flat;
  for (int i = 0; i < 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%d.BIN", 1000 + i);
    WriteFile(flat / name, RandomBytes(random, 100));
  }
  TempDir dats;
  const std::string known = ReadFile(flat / "F1000.BIN");
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", test::Crc32(known));
  std::string dat = "game ( name \"Known\" rom ( name k size " + std::to_string(known.size()) +
                    " crc " + crc + " ) )\n";
  for (int i = 0; i < 200000; ++i) {
    dat += "game ( name \"Filler " + std::to_string(i) + "\" rom ( name f size 7 crc 1 ) )\n";
  }
  WriteFile(dats / "slow.dat", dat);
  const std::string slow = "-dat=" + (dats / "slow.dat");
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  struct rlimit low = before;
  low.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);  // the scans inherit it
  const ScanOutput by_one = Scan(dir, {"-r", "-f", "-threads=1"});
  const ScanOutput by_sixteen = Scan(dir, {"-r", "-f", "-threads=16"});
  const ScanOutput with_dat_by_one = Scan(flat, {"-l", slow, "-threads=1"});
  const ScanOutput with_dat_by_sixteen = Scan(flat, {"-l", slow, "-threads=16"});
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
  ASSERT_EQ(by_one.run.status, 0) << by_one.run.output;
  EXPECT_EQ(by_one.run.output.find("Could not"), std::string::npos) << by_one.run.output;
  ExpectSame(by_one, by_sixteen, "-threads=16 under 40 descriptors");
  ASSERT_EQ(with_dat_by_one.run.status, 0) << with_dat_by_one.run.output;
  EXPECT_EQ(with_dat_by_one.run.output.find("Could not"), std::string::npos);
  EXPECT_NE(with_dat_by_one.run.output.find("Have 1 of 200001 games"), std::string::npos);
  ExpectSame(with_dat_by_one, with_dat_by_sixteen, "-dat= -threads=16 under 40 descriptors");
}

// A scan whose address space cannot hold the stacks of all its worker threads
// (each as large as the stack limit): a few of them, or none, are made, and
// the run lists what one thread lists, ends with 0 and removes its run
// folder. Under the sanitizers the address space cannot be held small.
TEST(ThreadedScan, WorkerThreadsTheSystemWillNotMakeAreDoneWithout) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need a large address space";
#endif
  TempDir dir;
  BuildRandomTree(dir / "tree", 4, SampleImages(dir));
  fs::create_directories(dir / "tmpx");
  const std::vector<std::string> options = {"-f", "-r", "-zip", "-temp=tmpx", "-out=L.TXT", "tree"};
  std::vector<std::string> one = options;
  one.push_back("-threads=1");
  const ScanOutput by_one = Scan(dir, one);
  ASSERT_EQ(by_one.run.status, 0) << by_one.run.output;
  struct Limits {
    uint64_t stack, address_space;
  } limits[] = {
      {uint64_t{8} << 20, uint64_t{150000} << 10},  // room for some
      {uint64_t{512} << 20, uint64_t{384} << 20},   // room for none
  };
  for (const Limits& limit : limits) {
    SCOPED_TRACE("stacks of " + std::to_string(limit.stack >> 20) + " MiB");
    fs::remove(dir / "L.TXT");
    const std::string screen = dir / "SCREEN";
    std::vector<std::string> many = options;
    many.push_back("-threads=16");
    const RunResult r = test::RunProgramWithStandardOutput(
        VORNSCAN_PROGRAM, many, dir.path(), screen,
        {{RLIMIT_STACK, limit.stack}, {RLIMIT_AS, limit.address_space}});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(ReadFile(screen), by_one.run.output);
    EXPECT_EQ(ReadFile(dir / "L.TXT"), by_one.listing);
    EXPECT_TRUE(fs::is_empty(dir / "tmpx/VORNINFO.XXX"));
  }
}

// Files removed or renamed after their folder was read are listed as files
// that cannot be opened, on every thread count byte for byte alike: named in
// "Could not open file", counted, and listed without a size or a date. A
// stand-in ARJ lister removes and renames them: the folder's archive is read
// after the folder and before its files are opened, on the walk's thread with
// one thread; on several, because under a limit of 40 open descriptors the
// queue holds no file ahead of the archive being read (it holds more
// descriptors than the queue may). The small files are opened by the workers,
// the large one by the walk.
TEST(ThreadedScan, FilesGoneSinceTheirFolderWasReadAreListedAsUnopened) {
  TempDir dir;
  WriteFile(dir / "bin/lsar",
            "#!/bin/sh\n"
            "cd \"$ROMS\" && rm S0100.BIN T2.BIN && mv S0200.BIN A_NEW.BIN\n"
            "echo '{\"lsarContents\": []}'\n");
  fs::permissions(dir / "bin/lsar", fs::perms::owner_all);
  fs::create_directories(dir / "tmp");
  const std::vector<std::string> environment = {"PATH=" + (dir / "bin") + ":/usr/bin:/bin",
                                                "ROMS=" + (dir / "roms"), "TZ=UTC"};
  auto scan = [&](const std::string& threads) {
    fs::remove_all(dir / "roms");
    std::mt19937 random(5);
    for (int i = 0; i < 300; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "S%04d.BIN", i);
      WriteFile(dir / ("roms/" + std::string(name)), RandomBytes(random, random() % 5000));
    }
    for (int i = 0; i < 4; ++i) {
      WriteFile(dir / ("roms/T" + std::to_string(i) + ".BIN"), RandomBytes(random, 200000));
    }
    WriteFile(dir / "roms/X.ARJ", "read by the stand-in");
    return Scan(
        dir,
        {"-arj", "-l", "-f", "-temp=tmp", "-dir=roms", "-out=L.TXT", "-compfile=L.CMP", threads},
        environment);
  };
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  struct rlimit low = before;
  low.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);  // the scans inherit it
  const ScanOutput by_one = scan("-threads=1");
  const char* const many_threads[] = {"-threads=2", "-threads=8", "-threads=16"};
  std::vector<ScanOutput> by_many;
  for (const char* threads : many_threads) by_many.push_back(scan(threads));
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
  ASSERT_EQ(by_one.run.status, 0) << by_one.run.output;
  const std::string unopened =
      "  [UNKN/  /   ] [                              ]\n"
      "[                    ] [   /   /   /   /   ]   [" +
      std::string(30, ' ') + "]\n";
  for (const char* name : {"S0100.BIN", "S0200.BIN", "T2.BIN"}) {
    const std::string path = std::string("roms/") + name;
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "%-12s         0 00-00-00", name);
    EXPECT_NE(by_one.run.output.find("Could not open file " + path + "\nCould not open " + path +
                                     " for reading\n" + prefix + unopened),
              std::string::npos)
        << name << "\n"
        << by_one.run.output;
  }
  EXPECT_EQ(by_one.run.output.find("A_NEW"), std::string::npos);
  EXPECT_NE(by_one.run.output.find("\nExamined 304 files along with 0 files in 1 archives\n"),
            std::string::npos);
  for (size_t i = 0; i < by_many.size(); ++i) ExpectSame(by_one, by_many[i], many_threads[i]);
}

TEST(ThreadedScan, ThreadCountOutsideOneToSixteenEndsTheRun) {
  TempDir dir;
  const char* refused[] = {
      "-threads=0", "-threads=17", "-threads=", "-threads=x", "-threads=-1", "-threads=100"};
  for (const char* option : refused) {
    const RunResult r = RunProgram(VORNSCAN_PROGRAM, {option}, dir.path());
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_EQ(r.output, "The -threads= option takes a number from 1 to 16\n") << option;
  }
  for (const char* option : {"-threads=1", "-threads=16", "-THREADS=3"}) {
    const RunResult r = RunProgram(VORNSCAN_PROGRAM, {option, "-ns"}, dir.path());
    EXPECT_EQ(r.status, 0) << option << r.output;
  }
}

}  // namespace
}  // namespace vorn

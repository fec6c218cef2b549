// An archive read in process (ZIP, LHA, RAR, 7z) through the scanner's one
// extraction call, into a fresh destination folder with a small space budget,
// and, in one mode, into memory files as well.
//
// Input: a mode byte (bits 0-1: the kind, zip, lha, rar or 7z; bits 2-3: the
// budget, 64 KiB, 1000, 16 or 0 bytes; bit 4: members whose name has an odd
// length are not wanted; bit 5: members are taken as they come, those of at
// most 2000 declared bytes into memory), then the archive's bytes.
//
// Properties: the call returns, and afterwards the folder that holds the
// archive holds only the archive and the destination (the staging folder is
// gone, nothing landed beside them); the destination holds only regular files
// of mode 0600, each under a name that the wanted test was asked about and
// accepted, which together take no more than the budget; every name the
// wanted test and the failed list see is a base name; a member taken holds
// exactly the bytes it is said to hold (a memory file sized for them, a
// landed one the file of its name); no memory file stays in use and no
// descriptor stays open.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/archive_kinds.h"
#include "platform/extractor.h"

namespace fs = std::filesystem;

namespace {

using vorn::fuzz::InputReader;

constexpr vorn::ArchiveKind kKinds[] = {vorn::kZip, vorn::kLha, vorn::kRar, vorn::kSevenZip};
constexpr uint64_t kBudgets[] = {uint64_t{64} << 10, 1000, 16, 0};
constexpr uint8_t kOddNamesUnwanted = 16;
constexpr uint8_t kTakenAsTheyCome = 32;
constexpr uint64_t kInMemory = 2000;

std::string& Top() {
  static std::string top;
  return top;
}

bool IsBaseName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

size_t OpenDescriptors() {
  size_t count = 0;
  std::error_code error;
  for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    ++count;
  }
  return count;
}

std::set<std::string> NamesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Top() = vorn::fuzz::EnterPrivateDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputReader in{data, size};
  const uint8_t mode = in.Byte();
  const vorn::ArchiveKind kind = kKinds[mode & 3];
  const uint64_t budget = kBudgets[(mode >> 2) & 3];
  const bool odd_unwanted = (mode & kOddNamesUnwanted) != 0;

  // top/box holds the archive, the staging folder and the destination, so
  // that a member landing one or two levels above either shows.
  const std::string box = Top() + "/box";
  const std::string archive_name = std::string("archive.") + vorn::kArchiveKinds[kind].extension;
  const std::string archive = box + "/" + archive_name;
  const std::string staging = box + "/unpack";
  const std::string destination = box + "/files";
  fs::create_directory(box);
  fs::create_directory(destination);
  vorn::fuzz::WriteWholeFile(archive, in.Rest());

  std::set<std::string> accepted;
  auto wanted = [&](const std::string& name) {
    VORN_FUZZ_CHECK(IsBaseName(name));
    bool take = !(odd_unwanted && name.size() % 2 == 1);
    if (take) accepted.insert(name);
    return take;
  };
  const size_t descriptors = OpenDescriptors();
  vorn::ArchiveOutcome outcome;
  {
    // Two files kept for the next members: what is taken at the end is theirs.
    vorn::MemoryFiles memory(uint64_t{1} << 20, 2);
    vorn::MemberSink sink;
    sink.reserve = [&](const std::string& name, uint64_t declared) {
      VORN_FUZZ_CHECK(accepted.count(name) == 1);
      if (declared > kInMemory) return vorn::MemoryFile();
      return memory.Take(declared, false);
    };
    sink.take = [&](vorn::ExtractedMember member) {
      VORN_FUZZ_CHECK(accepted.count(member.name) == 1);
      struct stat st;
      const int descriptor = member.memory ? member.memory.descriptor() : member.landed.get();
      VORN_FUZZ_CHECK(descriptor >= 0 && fstat(descriptor, &st) == 0);
      VORN_FUZZ_CHECK(static_cast<uint64_t>(st.st_size) == member.size);
      if (member.memory) {
        VORN_FUZZ_CHECK(member.size == member.memory.size());
      } else {
        struct stat landed;
        VORN_FUZZ_CHECK(stat((destination + "/" + member.name).c_str(), &landed) == 0);
        VORN_FUZZ_CHECK(landed.st_ino == st.st_ino);
      }
    };
    outcome = vorn::ExtractMembers(kind, archive, staging, destination, wanted, budget,
                                   (mode & kTakenAsTheyCome) != 0 ? &sink : nullptr);
    VORN_FUZZ_CHECK(memory.taken() <= 2 * kInMemory);
  }
  VORN_FUZZ_CHECK(OpenDescriptors() == descriptors);

  VORN_FUZZ_CHECK(outcome.status == vorn::ArchiveStatus::kRead ||
                  outcome.status == vorn::ArchiveStatus::kUnreadable);
  VORN_FUZZ_CHECK(outcome.program == nullptr);
  for (const std::string& name : outcome.failed_members) {
    VORN_FUZZ_CHECK(IsBaseName(name));
    VORN_FUZZ_CHECK(accepted.count(name) == 1);
  }

  VORN_FUZZ_CHECK(NamesIn(Top()) == std::set<std::string>{"box"});
  VORN_FUZZ_CHECK((NamesIn(box) == std::set<std::string>{archive_name, "files"}));
  uint64_t total = 0;
  for (const auto& entry : fs::directory_iterator(destination)) {
    const std::string name = entry.path().filename().string();
    VORN_FUZZ_CHECK(IsBaseName(name));
    VORN_FUZZ_CHECK(accepted.count(name) == 1);
    struct stat st;
    VORN_FUZZ_CHECK(lstat(entry.path().c_str(), &st) == 0);
    VORN_FUZZ_CHECK(S_ISREG(st.st_mode));
    VORN_FUZZ_CHECK((st.st_mode & 07777) == 0600);
    VORN_FUZZ_CHECK(static_cast<uint64_t>(st.st_size) <= budget);
    total += static_cast<uint64_t>(st.st_size);
  }
  VORN_FUZZ_CHECK(total <= budget);

  vorn::fuzz::EmptyPrivateDirectory();
  return 0;
}

// Archives whose members are damaged or whose headers lie about them: each
// such member is named in one line of vornscan's own and is not listed, and
// nothing an extractor says of it reaches the user.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/archive_builders.h"
#include "tests/support/test_support.h"

namespace vorn {
namespace {

using test::Member;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

// 3,000 bytes that do not pack smaller.
std::string MemberData() {
  std::string data(3000, '\0');
  uint32_t state = 1;
  for (char& byte : data) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 16);
  }
  return data;
}

RunResult Scan(const TempDir& dir, const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"-dir=d", "-temp=" + (dir / "tmp")};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return test::RunProgram(VORNSCAN_PROGRAM, all, dir.path(), {"VORNSCAN="});
}

TEST(DamagedArchives, AMemberWhoseHeaderClaimsMoreBytesThanItHoldsIsNamedAndNotListed) {
  // The header's checksum is that of the data the archive holds.
  Member big{"BIG.SMC", MemberData(), false, 3000 + 100};
  Member big_rar = big;
  big_rar.declared_size = 3000 + 5000;
  struct Case {
    std::string option;
    std::string name;
    std::string bytes;
  };
  const Case cases[] = {
      {"-lzh", "size.lzh", test::StoredLha({big, {"OK.BIN", "ok"}})},
      {"-rar", "size.rar", test::StoredRar({big_rar, {"OK.BIN", "ok"}})},
      {"-rar", "size5.rar", test::StoredRar5({big_rar, {"OK.BIN", "ok"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directories(dir / "tmp");
    WriteFile(dir / ("d/" + c.name), c.bytes);
    RunResult r = Scan(dir, {c.option, "-l", "-f"});
    EXPECT_EQ(r.status, 0);
    const std::string message = "Could not extract BIG.SMC from d/" + c.name + "\n";
    EXPECT_EQ(r.output.substr(0, message.size()), message) << r.output;
    EXPECT_EQ(r.output.find("File=BIG.SMC"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("File=OK.BIN"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Examined 0 files along with 1 files in 1 archives"), std::string::npos)
        << r.output;
  }
}

TEST(DamagedArchives, TheExtractorsOwnMessagesStayOutAndEachFailedMemberIsOneLine) {
  TempDir dir;
  std::filesystem::create_directories(dir / "tmp");
  const std::string data = MemberData();
  WriteFile(dir / "src/BAD.BIN", data);
  WriteFile(dir / "src/GOOD.BIN", "good");
  RunResult made =
      test::RunProgram("/usr/bin/arj", {"a", "-y", "../a.arj", "BAD.BIN", "GOOD.BIN"}, dir / "src");
  ASSERT_EQ(made.status, 0) << made.output << made.errors;
  // A byte in the middle of BAD.BIN's packed data, which ends where the next
  // member's header (0x60 0xEA) begins, changed: its checksum no longer holds.
  std::string archive = test::ReadFile(dir / "a.arj");
  const size_t next = archive.rfind("\x60\xEA", archive.find("GOOD.BIN"));
  ASSERT_NE(next, std::string::npos);
  archive[next - 1500] = static_cast<char>(archive[next - 1500] ^ 0xFF);
  WriteFile(dir / "d/bad.arj", archive);
  RunResult r = Scan(dir, {"-arj", "-ns"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.output,
            "Could not extract BAD.BIN from d/bad.arj\n"
            "bad.arj       File=GOOD.BIN      [UNKN/  /   ] [                              ]\n");
}

}  // namespace
}  // namespace vorn

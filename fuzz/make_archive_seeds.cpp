// fuzz_make_archive_seeds DIR: writes seeds for fuzz_archive into DIR, each a
// mode byte (the kind in bits 0-1: 0 zip, 1 lha, 2 rar, 3 7z; budget 64 KiB;
// with bit 5, members taken into memory as they come)
// and a small archive of stored members made by the tests' builders: plain
// members, members under folders and above the root, an absolute name, two
// members of one name, a link, and a RAR member that declares more bytes
// than the budget.
//
// The deflated ZIP seeds beside them were made with the zip program:
//   printf 'GAME DATA %.0s' $(seq 40) > GAME.SMC; printf 'x' > odd.bin
//   zip -q -9 -X a.zip GAME.SMC odd.bin
//   { printf '\0'; cat a.zip; } > zip_deflated
// and the 7z ones with 7zz (Debian package 7zip), from the same two files:
//   7zz a -bd a.7z GAME.SMC odd.bin && { printf '\3'; cat a.7z; } > 7z_solid
//   { printf '\43'; cat a.7z; } > 7z_in_memory
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/archive_builders.h"

namespace fs = std::filesystem;
using vorn::test::Member;

namespace {

void Write(const fs::path& path, char mode, const std::string& archive) {
  std::ofstream out(path, std::ios::binary);
  out.put(mode);
  out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const fs::path dir = argv[1];
  fs::create_directories(dir);
  const std::vector<Member> plain = {{"GAME.SMC", std::string(64, 'G')}, {"odd.bin", "x"}};
  const std::vector<Member> paths = {{"dir/sub/A.BIN", "aaaa"},  {"../../UP.BIN", "up"},
                                     {"/tmp/ABS.BIN", "abs"},    {"SAME.BIN", "first"},
                                     {"dir/SAME.BIN", "second"}, {"dir/", ""}};
  std::vector<Member> linked = {{"TARGET.BIN", "t"}, {"LINK.BIN", "../../outside", true}};
  Write(dir / "zip_stored", 0, vorn::test::StoredZip(plain));
  Write(dir / "zip_paths", 0, vorn::test::StoredZip(paths));
  Write(dir / "zip_link", 0, vorn::test::StoredZip(linked));
  Write(dir / "lha_stored", 1, vorn::test::StoredLha(plain));
  Write(dir / "zip_in_memory", 32, vorn::test::StoredZip(plain));
  Write(dir / "lzh_paths", 1, vorn::test::StoredLha(paths));
  Write(dir / "rar_stored", 2, vorn::test::StoredRar(plain));
  Write(dir / "rar_paths", 2, vorn::test::StoredRar(paths));
  Member huge{"HUGE.BIN", "h"};
  huge.declared_size = uint64_t{1} << 33;
  Write(dir / "rar_declared_huge", 2 | 32, vorn::test::StoredRar({huge, {"AFTER.BIN", "after"}}));
  return 0;
}

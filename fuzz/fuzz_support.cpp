/*
 * Gives each fuzzing process a working folder of its own and the file helpers that use it.
 * EnterPrivateDirectory records the folder's path in one static string, which
 * EmptyPrivateDirectory and AnonymousFile read later, so it has to run before them. Setup and
 * write failures end in Fail, which aborts the process.
 */
#include "fuzz/fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vorn::fuzz {

namespace {
std::string& PrivatePath() {
  static std::string path;
  return path;
}
}  // namespace

std::string EnterPrivateDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vornfuzz.XXXXXX";
  // mkdtemp replaces the X's in place, so chdir and the stored path see the real name.
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    Fail("cannot make a private working folder");
  }
  PrivatePath() = pattern;
  return pattern;
}

void EmptyPrivateDirectory() {
  const std::string& path = PrivatePath();
  // An empty path means no folder was made, so nothing is deleted.
  if (path.empty()) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
    std::filesystem::remove_all(entry.path(), error);
  }
}

void SilenceStandardOutput() {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) Fail("cannot silence standard output");
}

void EnterQuietPrivateDirectory() {
  EnterPrivateDirectory();
  SilenceStandardOutput();
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail("cannot create a file in the working folder");
  // An empty view may hold a null pointer; the file is still created, or truncated to nothing.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  if (std::fclose(file) != 0) Fail("cannot write a file in the working folder");
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::FILE* AnonymousFile() {
  static unsigned long serial = 0;
  std::string name = PrivatePath() + "/.anonymous." + std::to_string(++serial);
  std::FILE* file = std::fopen(name.c_str(), "w+b");
  if (file == nullptr) Fail("cannot create an anonymous file");
  // The open stream keeps the data reachable after the name is gone; fclose by the caller frees
  // it.
  std::remove(name.c_str());
  return file;
}

std::FILE* FileWith(std::string_view bytes) {
  std::FILE* file = AnonymousFile();
  if (!test::FillAndRewind(file, bytes)) Fail("cannot fill an anonymous file");
  return file;
}

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    // The remainder is added even when empty: "a,,b" gives "a", "", "b", and empty text gives one
    // empty piece.
    if (end == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace vorn::fuzz

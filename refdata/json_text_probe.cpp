// For the test of the JSON strings against Python's json module: reads lines
// of hexadecimal digits from standard input, each the bytes of one text, and
// writes each text as a JSON string (AppendJsonString) on a line of its own.
#include <cstdio>
#include <iostream>
#include <string>

#include "refdata/json_text.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int main() {
  std::string line;
  std::string out;
  while (std::getline(std::cin, line)) {
    std::string bytes;
    for (size_t i = 0; i + 1 < line.size(); i += 2) {
      const int high = HexDigit(line[i]);
      const int low = HexDigit(line[i + 1]);
      if (high < 0 || low < 0) return 2;
      bytes += static_cast<char>(high * 16 + low);
    }
    out.clear();
    vorn::AppendJsonString(out, bytes);
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

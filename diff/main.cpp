// vorndiff: compares two collections through their comparison data files, or
// one collection with a database file.
#include <cstdio>
#include <string>
#include <vector>

#include "diff/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  int status = vorn::RunVornDiff(arguments);
  std::fflush(stdout);
  return status;
}

// vorndiff: compares two collections through their comparison data files, or
// one collection with a database file.
#include <cstdio>
#include <string>
#include <vector>

#include "diff/command_line.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  vorn::GuardStandardStreams();
  int status = vorn::RunVornDiff(std::vector<std::string>(argv + 1, argv + argc));
  if (!vorn::FinishStandardOutput()) {
    // Standard output is what failed, so this one line goes where it can be seen.
    std::fputs("Could not write standard output\n", stderr);
    status = 1;
  }
  return status;
}

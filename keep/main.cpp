// vornkeep: converts a two-line listing with checksums into a database file,
// joins two database files, and shows a database file as text.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "keep/command_line.h"
#include "platform/standard_streams.h"
#include "platform/stop_signal.h"

int main(int argc, char** argv) {
  vorn::GuardStandardStreams();
  vorn::HandleSignals(vorn::StopPolicy::kEndNow);
  try {
    return vorn::RunVornKeep(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    // The buffers of the run could not be had (the conversion reports its
    // own list's shortage itself).
    std::fputs("Out of memory\n", stdout);
    return 1;
  }
}

// vornkeep: converts a two-line listing with checksums into a database file,
// joins two database files, and shows a database file as text.
#include <string>
#include <vector>

#include "keep/command_line.h"
#include "platform/standard_streams.h"
#include "platform/stop_signal.h"
#include "refdata/named_message.h"

int main(int argc, char** argv) {
  vorn::GuardStandardStreams();
  vorn::HandleSignals(vorn::StopPolicy::kEndNow);
  const vorn::Status run = vorn::RunVornKeep(std::vector<std::string>(argv + 1, argv + argc));
  return vorn::EndWithStandardOutput(vorn::ExitStatusAfter(run));
}

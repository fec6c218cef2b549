// vorndiff: compares two collections through their comparison data files, or
// one collection with a database file.
#include <string>
#include <vector>

#include "diff/command_line.h"
#include "platform/standard_streams.h"
#include "platform/stop_signal.h"
#include "refdata/named_message.h"

int main(int argc, char** argv) {
  vorn::GuardStandardStreams();
  vorn::HandleSignals(vorn::StopPolicy::kEndNow);
  const vorn::Status run = vorn::RunVornDiff(std::vector<std::string>(argv + 1, argv + argc));
  return vorn::EndWithStandardOutput(vorn::ExitStatusAfter(run));
}

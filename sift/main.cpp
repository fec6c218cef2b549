// vornsift: sorts vornscan listings by console type and game name, writes the
// duplicates it finds, and joins two sorted listings.
#include <string>
#include <vector>

#include "platform/standard_streams.h"
#include "platform/stop_signal.h"
#include "refdata/named_message.h"
#include "sift/sift_command.h"

int main(int argc, char** argv) {
  vorn::GuardStandardStreams();
  vorn::HandleSignals(vorn::StopPolicy::kEndNow);
  const vorn::Status run = vorn::RunSift(std::vector<std::string>(argv + 1, argv + argc));
  return vorn::EndWithStandardOutput(vorn::ExitStatusAfter(run));
}

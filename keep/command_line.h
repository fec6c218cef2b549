// The database tool's run: its command line, the choice of mode (join over
// show over conversion), the opening and closing of its files, its messages
// and its exit status.
#pragma once

#include <string>
#include <vector>

namespace vorn {

// Runs vornkeep with `arguments` (argv[1] on); everything it prints goes to
// standard output. Returns the exit status: 0 after a normal run and after the
// help screen, 1 after an error.
int RunVornKeep(const std::vector<std::string>& arguments);

}  // namespace vorn

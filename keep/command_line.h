// The database tool's run: its command line, the choice of mode (join over
// show over conversion), the opening and closing of its files, its messages
// and its exit status.
#pragma once

#include <string>
#include <vector>

#include "platform/status.h"

namespace vorn {

// Runs vornkeep with `arguments` (argv[1] on); the help screen and the shown
// text without a file of its own go to standard output. Fails with the
// message of what went wrong, which its caller prints.
Status RunVornKeep(const std::vector<std::string>& arguments);

}  // namespace vorn

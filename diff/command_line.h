// vorndiff's command line: which comparison runs, with which files.
#pragma once

#include <string>
#include <vector>

#include "platform/status.h"

namespace vorn {

// Runs vorndiff with `arguments` (the program's name excluded): the help or
// version text asked for, and the database report without a file of its own,
// go to standard output. Fails with the message of what went wrong (among them
// "Out of memory", once the scratch files are removed), which its caller
// prints; without arguments the failure is the help screen.
Status RunVornDiff(const std::vector<std::string>& arguments);

}  // namespace vorn

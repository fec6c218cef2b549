// vorndiff's command line: which comparison runs, with which files.
#pragma once

#include <string>
#include <vector>

namespace vorn {

// Runs vorndiff with `arguments` (the program's name excluded) and returns its
// exit status: 0 when the comparison was done or a help or version text was
// asked for, 1 after a message that reports a failure (among them "Out of
// memory", with the scratch files removed), or when the help screen is shown
// because no argument was given.
int RunVornDiff(const std::vector<std::string>& arguments);

}  // namespace vorn

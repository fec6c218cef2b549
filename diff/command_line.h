// vorndiff's command line: which comparison runs, with which files.
#pragma once

#include <string>
#include <vector>

namespace vorn {

// Runs vorndiff with `arguments` (the program's name excluded) and returns its
// exit status, which is 1 in every case, a completed comparison included.
int RunVornDiff(const std::vector<std::string>& arguments);

}  // namespace vorn

// The vornsift command: vornsift [-2] [-join] infile [infile2] [outfile]
// [-dups=dupfile]. Without -join the second name is the output file.
#pragma once

#include <string>
#include <vector>

namespace vorn {

// Runs the command with `arguments` (the program name not included). Every
// message goes to standard output. Returns the exit status, which is 1 after
// every run, a successful one included.
int RunSift(const std::vector<std::string>& arguments);

}  // namespace vorn

// The vornsift command: vornsift [-2] [-join] infile [infile2] [outfile]
// [-dups=dupfile]. Without -join the second name is the output file.
#pragma once

#include <string>
#include <vector>

namespace vorn {

// Runs the command with `arguments` (the program name not included). Every
// message goes to standard output. Returns the exit status: 0 when the job
// was done (the usage text asked for with -h included), 1 when a message
// reported a failure or the arguments were missing.
int RunSift(const std::vector<std::string>& arguments);

}  // namespace vorn

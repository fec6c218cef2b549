// The vornsift command: vornsift [-2] [-join] infile [infile2] [outfile]
// [-dups=dupfile]. Without -join the second name is the output file.
#pragma once

#include <string>
#include <vector>

#include "platform/status.h"

namespace vorn {

// Runs the command with `arguments` (the program name not included); the
// sorted or joined listing, and the usage text asked for with -h, go to
// standard output when they have no file. Fails with the message of what went
// wrong, and without arguments with the usage text, which its caller prints.
Status RunSift(const std::vector<std::string>& arguments);

}  // namespace vorn

// The terminal that standard error may be: whether it is one, how wide it is,
// and writing a status line on it. Only a line that stands apart from what a
// program prints goes there: everything else goes to standard output.
#pragma once

#include <string_view>

namespace vorn {

// True when standard error is a terminal and standard output is not that same
// terminal (it is a file, a pipe, or another terminal): a line kept on
// standard error then never mixes with what standard output shows. With
// `standard_output_idle` (the program prints nothing to standard output
// while the line is on) standard error being a terminal is enough.
bool StatusLineFits(bool standard_output_idle = false);

// The columns of standard error's terminal; 80 when it does not say.
int StatusLineWidth();

// Writes `bytes` to standard error whole (unbuffered), retrying after a
// signal; gives up silently when the terminal cannot be written.
void WriteStandardError(std::string_view bytes);

}  // namespace vorn

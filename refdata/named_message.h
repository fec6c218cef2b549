// Messages that name a file. A name may come from a command line or from the
// head of a comparison data file, and its bytes must not reach the terminal
// as line ends or control sequences: it is shown through MessageText.
#pragma once

#include <string_view>

namespace vorn {

// Prints `format`, which holds one "%s", to standard output, with `name` as
// MessageText shows it.
void SayNamed(const char* format, std::string_view name);

}  // namespace vorn

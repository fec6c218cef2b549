// The usage text and the explanations of the listing's columns per console
// family. Long screens come in two pages with a key press between them.
#pragma once

#include "scan/options.h"

namespace vorn {

// Prints `screen` to standard output (waiting for a key between pages when
// `wait_for_key` and standard input is a terminal). Screen::kVersion is the
// one line of --version; Screen::kNone prints nothing.
void ShowScreen(Screen screen, bool wait_for_key = true);

}  // namespace vorn

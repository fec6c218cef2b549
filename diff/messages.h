// What vorndiff says: one line each on standard output, every name shown
// through MessageText (a name may come from a comparison file's head, and its
// bytes must not reach the terminal as line ends or control sequences).
#pragma once

#include <string_view>

#include "platform/owned_file.h"
#include "refdata/named_message.h"  // SayNamed with one name

namespace vorn {

// Prints `format`, which holds two "%s", for `name` and `other`.
void SayNamed(const char* format, std::string_view name, std::string_view other);

// Closes a file that the run wrote. When not every byte reached it, says
// "Could not write file NAME" and returns false: the file is then incomplete,
// whatever it holds.
bool CloseWrittenAndReport(OwnedFile& file, std::string_view name);

}  // namespace vorn

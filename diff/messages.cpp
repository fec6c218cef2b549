/*
 * Prints vorndiff's messages with cleaned names, including the one for a failed close.
 */
#include "diff/messages.h"

#include <cstdio>
#include <string>

#include "refdata/text_clean.h"

namespace vorn {

// MessageText's results last until printf returns, so both c_str() pointers stay valid.
void SayNamed(const char* format, std::string_view name, std::string_view other) {
  std::printf(format, MessageText(name).c_str(), MessageText(other).c_str());
}

bool CloseWrittenAndReport(OwnedFile& file, std::string_view name) {
  if (file.CloseWritten()) return true;
  SayNamed("Could not write file %s\n", name);
  return false;
}

}  // namespace vorn

// How an operation of the database tool ends. The operations print nothing
// themselves (but for the shown text); the caller prints the message and ends
// the program with status 1 when the operation stopped.
#pragma once

#include <string>

namespace vorn {

struct KeepResult {
  bool ok = true;
  std::string message;       // printed exactly as it is when !ok
  int unreadable_input = 0;  // 1 or 2 when that input reported a read error (!ok, no message)
};

}  // namespace vorn

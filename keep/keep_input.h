// An input file of the database tool's operations, with what its messages
// call it: "input file 1: NAME" or "input file 2: NAME". The operations print
// nothing of their failures (but for the shown text); they return a Status,
// and the program prints its message once and ends with status 1.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/status.h"
#include "refdata/read_progress.h"

namespace vorn {

struct KeepInput {
  std::FILE* file = nullptr;         // open for binary reading
  int number = 1;                    // 1 or 2, as the command line names it
  std::string_view name;             // as given
  ReadProgress* progress = nullptr;  // where the records read are counted, when set
};

// "Could not read input file N: NAME": the input did not give all its bytes.
Status ReadFailure(const KeepInput& input);

}  // namespace vorn

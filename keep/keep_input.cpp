/*
 * Builds the failure status that names an unreadable input by its number and name.
 */
#include "keep/keep_input.h"

#include <string>

#include "refdata/named_message.h"

namespace vorn {

Status ReadFailure(const KeepInput& input) {
  return NamedFailure("Could not read input file " + std::to_string(input.number) + ": %s\n",
                      input.name);
}

}  // namespace vorn

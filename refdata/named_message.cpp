/*
 * Passes a name through MessageText before printf puts it into the format.
 */
#include "refdata/named_message.h"

#include <cstdio>

#include "refdata/text_clean.h"

namespace vorn {

void SayNamed(const char* format, std::string_view name) {
  std::printf(format, MessageText(name).c_str());
}

}  // namespace vorn

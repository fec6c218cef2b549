#include "refdata/console_type.h"

#include <cstdio>

namespace vorn {

const ConsoleTypeInfo& FindConsoleType(int number) {
  if (number >= 1 && number <= 12) return kConsoleTypes[static_cast<size_t>(number - 1)];
  return kUnknownConsoleInfo;
}

const ConsoleTypeInfo* FindConsoleTypeByCode(std::string_view code) {
  for (const ConsoleTypeInfo& info : kConsoleTypes) {
    if (code == info.code) return &info;
  }
  return code == kUnknownConsoleInfo.code ? &kUnknownConsoleInfo : nullptr;
}

std::string TypeCodeOfRecord(uint8_t console_type) {
  if (console_type >= 1 && console_type <= 12) {
    return std::string(kConsoleTypes[console_type - 1u].code);
  }
  char text[8];
  std::snprintf(text, sizeof text, "%-4d", static_cast<int>(static_cast<int8_t>(console_type)));
  return std::string(text, 4);
}

}  // namespace vorn

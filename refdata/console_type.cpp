/*
 * Looks up console families in the constant tables by number, type code or DAT header name;
 * unmatched numbers and DAT names fall back to the unknown family.
 */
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

ConsoleType ConsoleTypeOfDat(std::string_view dat_name) {
  for (const DatConsoleName& known : kDatConsoleNames) {
    if (!dat_name.starts_with(known.name)) continue;
    const std::string_view rest = dat_name.substr(known.name.size());
    // The longer name of another console fails here: "Nintendo - Game Boy Color" leaves " Color",
    // so the search goes on.
    if (rest.empty() || rest.starts_with(" (")) return known.type;
  }
  return kUnknownConsole;
}

std::string TypeCodeOfRecord(uint8_t console_type) {
  if (console_type >= 1 && console_type <= 12) {
    return std::string(kConsoleTypes[console_type - 1u].code);
  }
  char text[8];
  // Byte 200 gives "-56 "; even -128 takes just four characters, so nothing is cut.
  std::snprintf(text, sizeof text, "%-4d", static_cast<int>(static_cast<int8_t>(console_type)));
  return std::string(text, 4);
}

}  // namespace vorn

#include "keep/type_code_number.h"

#include "keep/decimal_number.h"
#include "refdata/console_type.h"

namespace vorn {

uint8_t ConsoleNumberOfTypeCode(std::string_view field) {
  if (const ConsoleTypeInfo* info = FindConsoleTypeByCode(field)) {
    return static_cast<uint8_t>(info->number);
  }
  // The lookup prints a record of another number as its decimal text ("13  ",
  // "-1  "), so such a number comes back unchanged when the listing is
  // converted again.
  int number = ParseDecimal(field).value;
  if (number == 0) number = kUnknownConsole;
  return static_cast<uint8_t>(number);
}

}  // namespace vorn

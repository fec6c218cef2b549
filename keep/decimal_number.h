// Decimal numbers as the database tool reads them from option values and from
// the type field of a listing: spaces and tabs are skipped, then an optional
// sign and the digits up to the first other character are read; without
// digits the number is 0.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

struct DecimalNumber {
  bool fits_int = true;  // the value lies within the range of an int
  int value = 0;         // the value when fits_int, else 0
  std::string text;      // sign and digits without leading zeros ("0", "-5", "99999999999")
};

DecimalNumber ParseDecimal(std::string_view text);

}  // namespace vorn

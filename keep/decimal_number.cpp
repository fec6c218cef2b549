/*
 * Reads a number from left to right, gathering its significant digits as text and its value in 64
 * bits, so that a number too large for an int still keeps its full text.
 */
#include "keep/decimal_number.h"

#include <climits>
#include <cstdint>

namespace vorn {

DecimalNumber ParseDecimal(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  std::string digits;
  int64_t magnitude = 0;
  bool too_large = false;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    if (digits.empty() && text[at] == '0') continue;
    digits.push_back(text[at]);
    if (!too_large) {
      // The product cannot overflow, as magnitude is at most 2147483648 here.
      magnitude = magnitude * 10 + (text[at] - '0');
      // Beyond this no int can be reached any more; keep only the digits.
      if (magnitude > int64_t{INT_MAX} + 1) too_large = true;
    }
  }
  DecimalNumber number;
  // Zeros alone leave no digits, so -000 gives 0 without a sign.
  if (digits.empty()) {
    number.text.push_back('0');
    return number;
  }
  if (negative) number.text.push_back('-');
  number.text += digits;
  // -2147483648 still fits an int, 2147483648 does not.
  int64_t value = negative ? -magnitude : magnitude;
  if (too_large || value < INT_MIN || value > INT_MAX) {
    number.fits_int = false;
    return number;
  }
  number.value = static_cast<int>(value);
  return number;
}

}  // namespace vorn

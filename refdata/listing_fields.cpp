/*
 * Writes a checksum as the text a third field carries: 0xABCD becomes "Checksum=0x0000ABCD",
 * zero-padded to eight digits.
 */
#include "refdata/listing_fields.h"

#include <cstdio>

namespace vorn {

std::string ChecksumText(uint32_t checksum) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%8.8lX", static_cast<unsigned long>(checksum));
  std::string text;
  text.reserve(kChecksumWord.size() + kChecksumDigitsPrefix.size() + 8);
  text.append(kChecksumWord).append(kChecksumDigitsPrefix).append(digits);
  return text;
}

}  // namespace vorn

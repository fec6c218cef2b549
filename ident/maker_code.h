// The two-character maker code of the later cartridge headers (the SNES
// extended header, the Game Boy's new licensee code): two characters read as
// hexadecimal digits, "01" giving 1 and "A4" giving 164.
#pragma once

namespace vorn {

// Each character counts as its code minus 0x30 below 0x3A, else minus 0x37;
// the code is 16 times the first plus the second. Characters other than 0-9
// and A-F give codes that may lie outside 0 to 255.
constexpr int TwoCharacterCode(unsigned char first, unsigned char second) {
  auto digit = [](unsigned char c) { return c < 0x3A ? c - 0x30 : c - 0x37; };
  return 16 * digit(first) + digit(second);
}

}  // namespace vorn

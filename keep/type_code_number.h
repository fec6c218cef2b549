// The ConsoleType number that a listing's type field stands for.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorn {

// `field` is the type field of an entry's first line, cut to its first four
// characters. A type code of the console type table (compared exactly, letter
// case included) gives its family's number, "UNKN" 99; any other field gives
// the number it spells in decimal, or 99 (unknown) when that is 0. The
// number is kept in one byte, as the database record stores it.
uint8_t ConsoleNumberOfTypeCode(std::string_view field);

}  // namespace vorn

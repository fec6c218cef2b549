// vornkeep: converts a two-line listing with checksums into a database file,
// joins two database files, and shows a database file as text.
#include <string>
#include <vector>

#include "keep/command_line.h"

int main(int argc, char** argv) {
  return vorn::RunVornKeep(std::vector<std::string>(argv + 1, argv + argc));
}

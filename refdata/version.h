// The suite's version, as every program's --version prints it.
#pragma once

#include <string>

namespace vorn {

// "vornscan (vorn) 1.1.0": the program's name, the suite's name and version.
std::string VersionLine(const std::string& program);

}  // namespace vorn

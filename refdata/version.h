// The suite's version, as every program's --version prints it.
#pragma once

#include <string>

namespace vorn {

// "vornscan (vorn) 1.1.0": the program's name, the suite's name and version.
inline std::string VersionLine(const std::string& program) {
  return program + " (vorn) " VORN_VERSION;
}

}  // namespace vorn

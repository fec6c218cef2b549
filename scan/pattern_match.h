// The wildcard match of file names used by the walk, the -x= exclusions and the
// archive listing: "*" and "?", letters compared without regard to case, and a
// name without "." compared as if it ended in ".".
#pragma once

#include <string>
#include <vector>

namespace vorn {

// Whether `pattern` selects the file name `name` (a name, never a path).
bool MatchesPattern(const std::string& name, const std::string& pattern);

// Whether any pattern of `patterns` selects `name`, tried in list order. An
// empty list selects nothing.
bool MatchesAny(const std::string& name, const std::vector<std::string>& patterns);

}  // namespace vorn

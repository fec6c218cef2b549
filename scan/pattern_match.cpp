#include "scan/pattern_match.h"

#include <algorithm>
#include <cstddef>

#include "refdata/text_clean.h"

namespace vorn {

namespace {

// Where a "*" moves the name: to the dot that starts the name's extension. A
// name may hold several dots ("Game v1.1.smc"), so that is the dot from which
// on the name holds as many dots as the pattern holds from its first dot on
// (the last dot for "*.smc"). With one dot in each it is the name's only dot;
// a name with too few dots is taken from its first one.
size_t ExtensionDot(const std::string& name, const std::string& pattern, size_t pattern_dot) {
  auto pattern_rest = pattern.begin() + static_cast<std::ptrdiff_t>(pattern_dot);
  size_t wanted = static_cast<size_t>(std::count(pattern_rest, pattern.end(), '.'));
  size_t dot = name.size();
  for (size_t seen = 0; seen < wanted; ++seen) {
    size_t previous = dot == 0 ? std::string::npos : name.rfind('.', dot - 1);
    if (previous == std::string::npos) return name.find('.');
    dot = previous;
  }
  return dot;
}

}  // namespace

bool MatchesPattern(const std::string& file_name, const std::string& pattern) {
  // A name without an extension is compared as "NAME.": "*.*" selects it,
  // the pattern "NAME" does not.
  std::string name = file_name;
  if (name.find('.') == std::string::npos) name += '.';

  size_t i = 0;
  size_t j = 0;
  bool star_met = false;
  while (i < pattern.size() && j < name.size()) {
    if (pattern[i] == '*') {
      if (star_met) return true;
      size_t pattern_dot = pattern.find('.');
      if (pattern_dot == std::string::npos) return true;
      // The star covers the rest of the name before its extension.
      i = pattern_dot;
      j = ExtensionDot(name, pattern, pattern_dot);
      star_met = true;
    }
    if (pattern[i] != '?' && LowerAscii(pattern[i]) != LowerAscii(name[j])) return false;
    ++i;
    ++j;
  }
  if (j < name.size()) return false;
  return i == pattern.size() || pattern[i] == '*';
}

bool MatchesAny(const std::string& name, const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    if (MatchesPattern(name, pattern)) return true;
  }
  return false;
}

}  // namespace vorn

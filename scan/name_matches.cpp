/*
 * Keeps a matched flag beside each given name: Note sets flags as the walk goes, and Unmatched
 * reports those still clear.
 */
#include "scan/name_matches.h"

#include <utility>

#include "refdata/text_clean.h"
#include "scan/pattern_match.h"

namespace vorn {

bool IsPlainName(const std::string& pattern) {
  return pattern.find_first_of("*?") == std::string::npos;
}

// Both sizes are read from names_ after the move, so names_ must stay declared first.
NameMatches::NameMatches(std::vector<NamedArgument> names)
    : names_(std::move(names)), matched_(names_.size(), false), left_(names_.size()) {}

void NameMatches::Note(const std::string& name) {
  if (left_ == 0) return;
  for (size_t i = 0; i < names_.size(); ++i) {
    // No break here: one file can settle several names, such as a duplicate.
    if (!matched_[i] && MatchesPattern(name, names_[i].pattern)) {
      matched_[i] = true;
      --left_;
    }
  }
}

bool NameMatches::Names(const std::string& name) const {
  for (const NamedArgument& named : names_) {
    if (MatchesPattern(name, named.pattern)) return true;
  }
  return false;
}

std::string NameMatches::Unmatched() const {
  std::string lines;
  for (size_t i = 0; i < names_.size(); ++i) {
    if (!matched_[i]) lines += "Nothing matched " + MessageText(names_[i].argument) + "\n";
  }
  return lines;
}

}  // namespace vorn

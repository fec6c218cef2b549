// The names a run was given as typed: the bare arguments of the option list
// whose file part holds no wildcard ("*" or "?"), as a mistyped file or
// folder name arrives. The walk notes every plain file and archive member
// that the include patterns select; a name that none of them matched in the
// whole walk is named after the summary, and the run ends with status 1
// instead of as if all was well.
#pragma once

#include <string>
#include <vector>

namespace vorn {

struct NamedArgument {
  std::string argument;  // as typed, for the message
  std::string pattern;   // its file part, an include pattern of the run
};

// True when `pattern` holds no wildcard.
bool IsPlainName(const std::string& pattern);

class NameMatches {
 public:
  NameMatches() = default;
  explicit NameMatches(std::vector<NamedArgument> names);

  // A plain file or archive member of the walk named `name` (a name, never a
  // path), which the include patterns select.
  void Note(const std::string& name);

  // True when `name` is one that Note would match with a name given, noted
  // or not. Reads only what the constructor set, so that a thread reading an
  // archive may ask while the writer notes.
  bool Names(const std::string& name) const;

  // "Nothing matched %s\n" for each name that nothing matched, in the order
  // given; empty when every one matched something.
  std::string Unmatched() const;

 private:
  std::vector<NamedArgument> names_;
  std::vector<bool> matched_;
  size_t left_ = 0;  // names not matched yet
};

}  // namespace vorn

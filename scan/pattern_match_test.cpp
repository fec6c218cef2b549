/*
 * Checks the wildcard match through a table of name, pattern and expected answer, then the list
 * form built on it. Each row is compared on its own, so their order does not matter.
 */
#include "scan/pattern_match.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

struct MatchCase {
  const char* name;
  const char* pattern;
  bool matches;
};

// A star moves the name to the dot that leaves as many dots as the pattern has. For "Game
// v1.1.smc" and "*.1" that is the last dot, where "s" fails against "1". "a.gz" has too few dots
// for "*.tar.gz", so it is compared from its only dot and fails at "g" against "t". "A" becomes
// "A." and leaves the "?" of "*.?" without a letter.
TEST(PatternMatch, CasesOfTheWildcardRules) {
  const MatchCase cases[] = {
      {"GAME.SMC", "*.smc", true},  // letters compared without regard to case
      {"game.smc", "*.SMC", true},
      {"GAME.SMC1", "*.smc", false},
      {"GAME.SM", "*.smc", false},
      {"GAME.SMC", "*", true},
      {"README", "*", true},
      {"README", "*.*", true},  // compared as "README."
      {"GAME.SMC", "*.*", true},
      {"GAME", "GAME", false},
      {"GAME", "GAME.", true},
      {"GAME.", "GAME.", true},
      {"SF2.078", "SF*.078", true},
      {"SFXYZ.078", "SF*.078", true},
      {"SF2.079", "SF*.078", false},
      {"XSF2.078", "SF*.078", false},
      {"A.SMC", "?.SMC", true},
      {"AB.SMC", "?.SMC", false},
      {"A.B", "*.?", true},
      {"A.BC", "*.?", false},
      {"A", "*.?", false},
      {"GAME.SMC", "GAME.S*", true},
      {"GAME.SMC", "G?ME.SMC", true},
      {"GAME.SMC", "GAME.SMC", true},
      {"GAME.SMC", "GAME.SM", false},
      {"GAME.SMC", "", false},
      {"GAME.2", "*.2", true},
      {"GAME.SMC", "roms/*.SMC", false},  // only names are compared
      // Names with several dots: a "*" jumps to the extension.
      {"Game v1.1.smc", "*.smc", true},
      {"Game v1.1.smc", "*.*", true},
      {"Game v1.1.smc", "Game*.smc", true},
      {"Game v1.1.smc", "*.1", false},
      {"archive.tar.gz", "*.tar.gz", true},
      {"archive.tar.gz", "*.gz", true},
      {"a.gz", "*.tar.gz", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches)
        << "name \"" << c.name << "\", pattern \"" << c.pattern << "\"";
  }
}

// The two matching names hit different positions in the list, so neither the first nor the last
// pattern alone decides.
TEST(PatternMatch, ListMatchesWhenAnyPatternDoes) {
  EXPECT_FALSE(MatchesAny("GAME.SMC", {}));
  EXPECT_TRUE(MatchesAny("README.TXT", {"*.2", "*.txt"}));
  EXPECT_TRUE(MatchesAny("GAME.2", {"*.2", "*.txt"}));
  EXPECT_FALSE(MatchesAny("GAME.SMC", {"*.2", "*.txt"}));
}

}  // namespace
}  // namespace vorn

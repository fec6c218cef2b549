#include "platform/status_line.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace {

TEST(StatusLineBytes, CutsToTheWidthBetweenCharactersAndHidesControlBytes) {
  struct Case {
    std::string text;
    int width;
    std::string bytes;
  };
  const Case cases[] = {
      {"12 files", 80, "\r12 files\x1b[K"},
      {"12 files", 6, "\r12 fi\x1b[K"},
      // A multi-byte character takes one column and is never cut inside.
      {"\xe6\x97\xa5\xe6\x9c\xac/snes", 4, "\r\xe6\x97\xa5\xe6\x9c\xac/\x1b[K"},
      {"a\x1b[2Jb\x7f\n", 80, "\ra?[2Jb??\x1b[K"},
      {"anything", 1, "\r\x1b[K"},
      {"anything", 0, "\r\x1b[K"},
  };
  for (const Case& c : cases) EXPECT_EQ(StatusLineBytes(c.text, c.width), c.bytes) << c.text;
}

TEST(StatusLine, IsNeverDrawnWhenOff) {
  StatusLine line;
  line.TurnOn(false);
  EXPECT_FALSE(line.on());
  EXPECT_FALSE(line.Due());
  line.Draw("nothing");  // writes nothing: standard error stays as it is
  line.Clear();
}

}  // namespace
}  // namespace vorn

/*
 * Compares the string escaping, the UTF-8 sequence lengths and the object writer's output with
 * literal expected results.
 */
#include "refdata/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vorn {
namespace {

std::string Json(std::string_view bytes) {
  std::string out;
  AppendJsonString(out, bytes);
  return out;
}

TEST(AppendJsonString, EscapesByTheBookAndKeepsWellFormedUtf8) {
  struct Case {
    std::string_view bytes;
    std::string_view json;
  };
  // The text with a zero byte is given its length, 5, because a view made from the bare literal
  // would stop at that byte. Expected texts that hold real UTF-8 bytes are ordinary literals, as a
  // raw one would keep \xc3 as four characters. "A" stands apart from "\xe2\x82" because the hex
  // escape would otherwise take it as another digit.
  const Case cases[] = {
      {"", R"("")"},
      {"GAME.SMC", R"("GAME.SMC")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {std::string_view("\0\x01\x1b\x1f\x7f", 5), R"("\u0000\u0001\u001b\u001f\u007f")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xae",
       "\"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xae\""},
      // Latin-1 and JIS X 0201 bytes, which are no UTF-8: each byte alone.
      {"caf\xe9", R"("caf\udce9")"},
      {"\xb6\xde\xd1", R"("\udcb6\udcde\udcd1")"},
      // An overlong form, an encoded surrogate, a code past U+10FFFF, a
      // sequence cut short: every byte escaped, the byte after it kept.
      {"\xc0\xaf", R"("\udcc0\udcaf")"},
      {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},
      {"\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
      {"\xe2\x82"
       "A",
       R"("\udce2\udc82A")"},
      {"\xe2\x82\xe2\x82\xac", "\"\\udce2\\udc82\xe2\x82\xac\""},
  };
  // The expected text is printed on failure to tell which case it was.
  for (const Case& c : cases) EXPECT_EQ(Json(c.bytes), c.json) << c.json;
}

TEST(Utf8SequenceLength, FollowsTheTableOfWellFormedSequences) {
  EXPECT_EQ(Utf8SequenceLength("A"), 1u);
  EXPECT_EQ(Utf8SequenceLength("\xc2\x80"), 2u);
  // An overlong form of U+007F.
  EXPECT_EQ(Utf8SequenceLength("\xc1\xbf"), 0u);
  // U+0800, the first character that needs three bytes; the next line is U+07FF in overlong form.
  EXPECT_EQ(Utf8SequenceLength("\xe0\xa0\x80"), 3u);
  EXPECT_EQ(Utf8SequenceLength("\xe0\x9f\xbf"), 0u);
  // U+D7FF, the last before the surrogates, which begin with the next line's U+D800.
  EXPECT_EQ(Utf8SequenceLength("\xed\x9f\xbf"), 3u);
  EXPECT_EQ(Utf8SequenceLength("\xed\xa0\x80"), 0u);
  EXPECT_EQ(Utf8SequenceLength("\xf0\x90\x80\x80"), 4u);
  EXPECT_EQ(Utf8SequenceLength("\xf0\x8f\xbf\xbf"), 0u);
  // U+10FFFF, the highest code point.
  EXPECT_EQ(Utf8SequenceLength("\xf4\x8f\xbf\xbf"), 4u);
  EXPECT_EQ(Utf8SequenceLength("\xf5\x80\x80\x80"), 0u);
  EXPECT_EQ(Utf8SequenceLength("\xe6\x97"), 0u);
  EXPECT_EQ(Utf8SequenceLength(""), 0u);
}

TEST(JsonObjectWriter, WritesMembersInOrder) {
  std::string out;
  JsonObjectWriter object(out);
  object.String("path", "a/b");
  // The largest uint64_t, which a signed conversion would turn into -1.
  object.Unsigned("size", 18446744073709551615u);
  object.Signed("year", -3);
  object.Boolean("copier_header", false);
  std::vector<std::string> messages{"one", "two\n"};
  std::string array;
  AppendJsonStringArray(array, messages.begin(), messages.end());
  object.Raw("messages", array);
  object.End();
  EXPECT_EQ(out, R"({"path":"a/b","size":18446744073709551615,"year":-3,"copier_header":false,)"
                 R"("messages":["one","two\n"]})");
  std::string empty;
  // With no member written, only the constructor's brace and End's appear.
  JsonObjectWriter(empty).End();
  EXPECT_EQ(empty, "{}");
}

}  // namespace
}  // namespace vorn

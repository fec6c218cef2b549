/*
 * Feeds ParseMemberList one complete listing and then a series of broken ones. The good text mixes
 * wanted fields with ones to be skipped, so that values read after a skipped one show that the
 * cursor stopped in the right place.
 */
#include "platform/member_list_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

TEST(ParseMemberList, ReadsTheMembersAndTheirKindsFromTheListersOutput) {
  // A raw string, so the backslashes reach the parser as they stand and its own decoding is
  // tested.
  const std::string json = R"({
  "lsarFormatVersion": 2,
  "lsarContents": [
    {"XADFileName": "dir/A.BIN", "XADFileSize": 6, "XADIndex": 0, "XADDataOffset": 114,
     "XADLastModificationDate": "2026-12-25 00:56:26 +0000", "XADIsEncrypted": 1},
    {"XADFileName": "dir", "XADIsDirectory": true, "XADIndex": 1},
    {"XADFileName": "L\u00e9\ud83c\udfae\"\\n", "XADIsLink": 1, "XADIndex": 2, "XADFileSize": 0},
    {"XADFileName": "B.SMC", "XADIndex": 3, "XADFileSize": 5000, "XADIsDirectory": 0,
     "Extra": [1, -2.5e3, {"x": [null, false]}]}
  ],
  "lsarEncoding": "US-ASCII",
  "lsarProperties": {"XADVolumes": ["t.arj"]}
})";
  std::vector<ListedMember> members;
  ASSERT_TRUE(ParseMemberList(json, members));
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0].path, "dir/A.BIN");
  EXPECT_EQ(members[0].size, 6u);
  EXPECT_TRUE(members[0].plain_file);
  // The kind may be given as true or as 1; both count as yes.
  EXPECT_FALSE(members[1].plain_file);
  // The two-byte é, the surrogate pair joined into four bytes, a quote, then a backslash followed
  // by the letter n, not a line break.
  EXPECT_EQ(members[2].path, "L\xC3\xA9\xF0\x9F\x8E\xAE\"\\n");
  EXPECT_FALSE(members[2].plain_file);
  EXPECT_EQ(members[3].index, 3u);
  EXPECT_EQ(members[3].size, 5000u);
  // A directory field of 0 leaves the member a plain file.
  EXPECT_TRUE(members[3].plain_file);
}

TEST(ParseMemberList, RefusesWhatIsNoWholeList) {
  // Each text breaks one rule; the last is nested deeper than Skip allows.
  const char* const bad[] = {
      "",
      "[]",
      R"({"lsarContents": [{"XADFileName": "A"}]})",  // no index
      R"({"lsarContents": [{"XADFileName": "A", "XADIndex": -1}]})",
      R"({"lsarContents": [{"XADFileName": "A", "XADIndex": 0})",  // cut short
      R"({"lsarContents": []} trailing)",
      R"({"lsarContents": [{"XADFileName": "\u12", "XADIndex": 0}]})",
      R"({"a": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
  };
  for (const char* text : bad) {
    std::vector<ListedMember> members;
    EXPECT_FALSE(ParseMemberList(text, members)) << text;
  }
}

}  // namespace
}  // namespace vorn

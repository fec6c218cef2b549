// The external lister's JSON member list, read as the ARJ reader reads it:
// the members, then each one's base name as the one name it lands under.
//
// Input: the lister's output, as it is.
//
// Properties: the reader returns; every member it gives comes from the text:
// its index (and a size other than 0) is written there in digits, its name
// takes no more bytes than the text holds, and each member took at least the
// bytes of the smallest member object; a member's base name is empty or one
// usable name (no "/", no NUL byte, not "." or "..") that ends its path; and
// the list, written again as JSON, reads back as the same members.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/archive_members.h"
#include "platform/member_list_json.h"

namespace {

constexpr std::string_view kSmallestMember = R"({"XADFileName":"","XADIndex":0})";

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Written(const std::vector<vorn::ListedMember>& members) {
  std::string json = "{\"lsarFormatVersion\": 2, \"lsarContents\": [";
  for (size_t i = 0; i < members.size(); ++i) {
    const vorn::ListedMember& m = members[i];
    if (i > 0) json += ",";
    json += "\n {\"XADFileName\": " + Quoted(m.path) +
            ", \"XADIndex\": " + std::to_string(m.index) +
            ", \"XADFileSize\": " + std::to_string(m.size) +
            (m.plain_file ? "" : ", \"XADIsDirectory\": 1") + "}";
  }
  return json + "\n]}\n";
}

bool Same(const vorn::ListedMember& a, const vorn::ListedMember& b) {
  return a.path == b.path && a.index == b.index && a.size == b.size && a.plain_file == b.plain_file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  std::vector<vorn::ListedMember> members;
  const bool whole = vorn::ParseMemberList(json, members);

  VORN_FUZZ_CHECK(members.size() * kSmallestMember.size() <= json.size());
  for (const vorn::ListedMember& member : members) {
    VORN_FUZZ_CHECK(member.path.size() <= json.size());
    VORN_FUZZ_CHECK(json.find(std::to_string(member.index)) != std::string_view::npos);
    VORN_FUZZ_CHECK(member.size == 0 ||
                    json.find(std::to_string(member.size)) != std::string_view::npos);
    const std::string name = vorn::MemberBaseName(member.path);
    if (name.empty()) continue;
    VORN_FUZZ_CHECK(name.find('/') == std::string::npos);
    VORN_FUZZ_CHECK(name.find('\0') == std::string::npos);
    VORN_FUZZ_CHECK(name != "." && name != "..");
    VORN_FUZZ_CHECK(member.path.size() >= name.size() &&
                    member.path.compare(member.path.size() - name.size(), name.size(), name) == 0);
  }

  if (whole) {
    std::vector<vorn::ListedMember> again;
    VORN_FUZZ_CHECK(vorn::ParseMemberList(Written(members), again));
    VORN_FUZZ_CHECK(again.size() == members.size());
    for (size_t i = 0; i < members.size(); ++i) VORN_FUZZ_CHECK(Same(again[i], members[i]));
  }
  return 0;
}

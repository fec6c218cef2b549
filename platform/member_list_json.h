// The member list that the external lister prints (lsar -j): a JSON object
// whose "lsarContents" array holds one object per member (platform use only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct ListedMember {
  std::string path;        // "XADFileName", UTF-8
  uint64_t index = 0;      // "XADIndex": how the extractor names the member
  uint64_t size = 0;       // "XADFileSize"
  bool plain_file = true;  // not a folder, a link or a resource fork
};

// False when `json` is not such a list (the members read so far stay).
bool ParseMemberList(std::string_view json, std::vector<ListedMember>& members);

}  // namespace vorn

#include "refdata/checksum_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorn {
namespace {

struct Item {
  uint32_t checksum = 0;
  int place = 0;  // the order given
};

// Every byte of the checksum orders, and equal checksums keep the order they
// were given in; checksums alike in some bytes (or in all) skip those passes.
TEST(StableSortByChecksum, AscendingAndStable) {
  const std::vector<std::vector<uint32_t>> cases = {
      {},
      {7},
      {5, 5, 5, 5},
      {0x01000000, 0x00000001, 0x00010000, 0x00000100, 0x01000000, 0x00000001},
      {0xFFFFFFFF, 0x12345678, 0x12345600, 0x12345678, 0x00000000, 0xFFFFFFFF},
      {0xAB000001, 0xAB000003, 0xAB000002, 0xAB000001},  // alike but in the low byte
  };
  for (const std::vector<uint32_t>& checksums : cases) {
    std::vector<Item> items;
    for (uint32_t checksum : checksums) items.push_back({checksum, static_cast<int>(items.size())});
    std::vector<Item> expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Item& a, const Item& b) { return a.checksum < b.checksum; });
    StableSortByChecksum(items);
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].checksum, expected[i].checksum) << i;
      EXPECT_EQ(items[i].place, expected[i].place) << i;
    }
  }
}

}  // namespace
}  // namespace vorn

#include "refdata/checksum_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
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

// On threads, the records of parts come out in shares that, one after the
// other, are the order of the sort on one: checksums few or many, alike in
// their high bytes or not, parts empty or not.
TEST(StableSortByChecksum, OnThreadsAsOnOne) {
  std::mt19937 random(13);
  for (uint32_t spread : {1u, 7u, 1000u, 0xFFFFFFFFu}) {
    for (int threads : {1, 2, 3, 8, 16}) {
      std::vector<std::vector<Item>> parts(1 + random() % 5);
      std::vector<Item> all;
      for (std::vector<Item>& part : parts) {
        const std::size_t count = random() % 3 == 0 ? 0 : random() % 5000;
        for (std::size_t i = 0; i < count; ++i) {
          part.push_back({0xAB000000u + static_cast<uint32_t>(random() % spread),
                          static_cast<int>(all.size())});
          all.push_back(part.back());
        }
      }
      StableSortByChecksum(all);
      std::vector<std::vector<Item>> shares = StableSortByChecksum(parts, threads);
      for (const std::vector<Item>& part : parts) EXPECT_TRUE(part.empty());
      std::vector<Item> joined;
      for (std::size_t s = 0; s < shares.size(); ++s) {
        // All records of a checksum lie in one share.
        if (s > 0 && !shares[s].empty() && !joined.empty()) {
          EXPECT_NE(joined.back().checksum, shares[s].front().checksum);
        }
        joined.insert(joined.end(), shares[s].begin(), shares[s].end());
      }
      ASSERT_EQ(joined.size(), all.size());
      for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(joined[i].checksum, all[i].checksum) << i;
        ASSERT_EQ(joined[i].place, all[i].place) << i;
      }
    }
  }
}

}  // namespace
}  // namespace vorn

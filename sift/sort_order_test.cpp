#include "sift/sort_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace {

// The ordering as a sorted singly linked list builds it: each new entry goes
// before the first entry whose stored key is >= the new entry's whole key.
std::vector<std::uint64_t> ListInsertionOrder(const std::vector<std::string>& keys) {
  struct Node {
    std::string stored;
    std::uint64_t sequence;
  };
  std::list<Node> list;
  for (std::uint64_t i = 0; i < keys.size(); ++i) {
    const std::string& full = keys[i];
    auto place = std::find_if(list.begin(), list.end(),
                              [&](const Node& node) { return node.stored.compare(full) >= 0; });
    list.insert(place, Node{full.substr(0, kStoredKeyLength), i});
  }
  std::vector<std::uint64_t> order;
  for (const Node& node : list) order.push_back(node.sequence);
  return order;
}

std::vector<std::uint64_t> OrderOf(const std::vector<std::string>& keys) {
  std::vector<SortEntry> entries(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SetSortKey(entries[i], keys[i]);
    entries[i].sequence = i;
  }
  OrderEntries(entries);
  std::vector<std::uint64_t> order;
  for (const SortEntry& entry : entries) order.push_back(entry.sequence);
  return order;
}

TEST(SortOrder, MatchesListInsertionOnRandomKeys) {
  // Few letters and lengths around the 14 kept characters, so that equal
  // stored keys of cut and uncut keys meet often; a zero byte and a byte above
  // 0x7F check the padding and the unsigned comparison.
  const std::string alphabet = std::string("AB\xE9", 3) + std::string(1, '\0');
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> keys(1 + random() % 40);
    for (std::string& key : keys) {
      std::size_t length = random() % 4 == 0 ? random() % 14 : 12 + random() % 6;
      for (std::size_t i = 0; i < length; ++i) {
        // Mostly the same first characters, so keys share long prefixes.
        key.push_back(i < 10 && random() % 4 != 0 ? 'A' : alphabet[random() % alphabet.size()]);
      }
    }
    ASSERT_EQ(OrderOf(keys), ListInsertionOrder(keys)) << "round " << round;
  }
}

// Lists long enough to be ordered bucket by bucket: keys that share their
// first two bytes and keys that differ in them, cut and uncut.
TEST(SortOrder, LongListsMatchListInsertion) {
  const std::string alphabet = std::string("ABL\xE9", 4) + std::string(1, '\0');
  std::mt19937 random(17);
  for (int round = 0; round < 3; ++round) {
    std::vector<std::string> keys(5000 + random() % 2000);
    for (std::string& key : keys) {
      std::size_t length = random() % 4 == 0 ? random() % 14 : 12 + random() % 6;
      for (std::size_t i = 0; i < length; ++i) key.push_back(alphabet[random() % alphabet.size()]);
    }
    ASSERT_EQ(OrderOf(keys), ListInsertionOrder(keys)) << "round " << round;
  }
}

TEST(SortOrder, TiesAmongEqualStoredKeys) {
  // Cut keys keep their input order; an uncut key goes before the earlier
  // ones with its stored key, and all uncut keys before the cut ones.
  const std::string stem = "LSUPER MARIO W";  // 14 characters
  EXPECT_EQ(OrderOf({stem + "ORLD", stem + "ORLD 2", stem + "AR"}),
            (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(OrderOf({stem + "X", stem, stem + "Y", stem}),
            (std::vector<std::uint64_t>{3, 1, 0, 2}));
  EXPECT_EQ(OrderOf({"LABC", "LABC", "LAB"}), (std::vector<std::uint64_t>{2, 1, 0}));
}

}  // namespace
}  // namespace vorn

/*
 * Runs MakeAndWriteInOrder with different thread counts and checks what its write callback sees.
 * One callback makes a block from its index, the other takes the blocks one by one. The tests
 * cover full runs, a run that the write callback ends, and a run in which making a block throws.
 */
#include "refdata/ordered_blocks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vorn {
namespace {

struct Block {
  std::string text;
};

// Blocks of uneven cost, written in order whatever the number of threads.
TEST(MakeAndWriteInOrder, WritesEveryBlockInOrder) {
  for (int threads : {1, 2, 3, 8, 16}) {
    for (std::size_t count : {0, 1, 5, 300}) {
      std::vector<std::string> written;
      MakeAndWriteInOrder(
          count, threads, Block(),
          [](std::size_t index, Block& block) {
            block.text = std::to_string(index);
            // The cost goes with index % 7: block 7 takes no turns and block 6 takes 6000, so with
            // several threads a later block can be ready before an earlier one.
            for (std::size_t spin = 0; spin < index % 7 * 1000; ++spin) block.text += "";
          },
          [&](std::size_t index, const Block& block) {
            EXPECT_EQ(block.text, std::to_string(index));
            // Nothing locks `written`, so the test relies on write calls that never overlap.
            written.push_back(block.text);
            return true;
          });
      ASSERT_EQ(written.size(), count) << threads;
      for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(written[k], std::to_string(k));
    }
  }
}

TEST(MakeAndWriteInOrder, StopsWhereTheWritingSays) {
  for (int threads : {1, 4}) {
    std::size_t written = 0;
    MakeAndWriteInOrder(
        100, threads, Block(), [](std::size_t, Block&) {},
        [&](std::size_t index, const Block&) {
          ++written;
          // The call that returns false has already been counted: indexes 0 to 41 make 42 calls.
          return index < 41;
        });
    EXPECT_EQ(written, 42u) << threads;
  }
}

// A block that cannot be made fails the writing in its turn: the blocks
// before it are written.
TEST(MakeAndWriteInOrder, AFailedBlockThrowsInItsTurn) {
  for (int threads : {1, 3, 16}) {
    std::size_t written = 0;
    EXPECT_THROW(MakeAndWriteInOrder(
                     200, threads, Block(),
                     [](std::size_t index, Block&) {
                       // Two blocks fail, but 77 comes first in writing order, so blocks 0 to 76
                       // are written whether or not 150 was tried.
                       if (index == 77 || index == 150) throw std::runtime_error("no block");
                     },
                     [&](std::size_t, const Block&) {
                       ++written;
                       return true;
                     }),
                 std::runtime_error);
    EXPECT_EQ(written, 77u) << threads;
  }
}

}  // namespace
}  // namespace vorn

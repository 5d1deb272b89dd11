/*
 * Checks that LargePageBlock gives writable memory in whole, aligned large pages, and that a move
 * hands the block on and leaves its source empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/system.h"

namespace {

using halvo::platform::LargePageBlock;

constexpr std::size_t kLargePage = 2 << 20;

TEST(LargePageBlock, GivesWholeAlignedLargePagesThatCanBeWrittenThrough) {
  // Sizes round up to whole pages of 2 MiB: one byte gives one page, and 5 MiB gives three pages,
  // or 6 MiB.
  const std::pair<std::size_t, std::size_t> kCases[] = {
      {1, kLargePage}, {kLargePage, kLargePage}, {kLargePage + 1, 2 * kLargePage}, {5 << 20, 3 * kLargePage}};
  for (const auto& [asked, given] : kCases) {
    const LargePageBlock block(asked);
    ASSERT_NE(block.Data(), nullptr) << asked;
    EXPECT_EQ(block.Size(), given) << asked;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.Data()) % kLargePage, 0U) << asked;
    std::memset(block.Data(), 0x5A, block.Size());
    EXPECT_EQ(block.Data()[block.Size() - 1], std::byte{0x5A});
  }
}

TEST(LargePageBlock, IsEmptyWhenNothingIsAskedOrAfterAMove) {
  EXPECT_EQ(LargePageBlock(0).Data(), nullptr);
  // Rounding this size up to a whole page would overflow to a small number, so the request must
  // end in an empty block.
  EXPECT_EQ(LargePageBlock(SIZE_MAX).Data(), nullptr);

  LargePageBlock first(1), second(1);
  std::byte* const kept = first.Data();
  // The target already holds a block of its own, which the move has to replace with the very
  // memory of `first`.
  second = std::move(first);
  EXPECT_EQ(second.Data(), kept);
  EXPECT_EQ(first.Data(), nullptr);
  const LargePageBlock third(std::move(second));
  EXPECT_EQ(third.Data(), kept);
  EXPECT_EQ(second.Size(), 0U);
}

}  // namespace

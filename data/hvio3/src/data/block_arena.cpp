#include "data/block_arena.h"

namespace halvo::hvio3 {
namespace {

// Shared blocks grow with the tree, so that a large tree takes few of them. The largest lie on large pages: the first
// touch of each small page costs a fault, and those faults were most of the time that a large tree took to build.
// Only the shared blocks do, as they are filled through, so that at most the last one's last large page goes unused.
constexpr std::size_t kLargestSharedBlock = 8 << 20;
constexpr std::size_t kLargePageBlock = 2 << 20;

}  // namespace

void* BlockArena::AllocateInNewBlock(std::size_t size) {
  block_size_ = std::min(block_size_ * 2, kLargestSharedBlock);

  // A large piece gets a block to itself, so that what is left of the current block is not wasted.
  if (size > block_size_ / 4) return blocks_.emplace_back(std::make_unique_for_overwrite<std::byte[]>(size)).get();
  std::byte* const block = NewSharedBlock();
  unused_ = {block + size, block_size_ - size};
  return block;
}

std::byte* BlockArena::NewSharedBlock() {
  if (block_size_ >= kLargePageBlock) {
    if (std::byte* const block = large_blocks_.emplace_back(block_size_).Data()) return block;
    large_blocks_.pop_back();
  }
  return blocks_.emplace_back(std::make_unique_for_overwrite<std::byte[]>(block_size_)).get();
}

}  // namespace halvo::hvio3

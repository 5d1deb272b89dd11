#include "data/block_arena.h"

namespace halvo::hvio3 {

void* BlockArena::AllocateInNewBlock(std::size_t size) {
  constexpr std::size_t kLargestSharedBlock = 64 * 1024;
  block_size_ = std::min(block_size_ * 2, kLargestSharedBlock);

  // A large piece gets a block to itself, so that what is left of the current block is not wasted.
  const bool shared = size <= block_size_ / 4;
  blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(shared ? block_size_ : size));
  std::byte* const block = blocks_.back().get();
  if (shared) unused_ = {block + size, block_size_ - size};
  return block;
}

}  // namespace halvo::hvio3

#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "hvio3/counted_block.h"
#include "platform/system.h"

namespace halvo::hvio3 {

/// The memory of one loader's trees: handed out piece by piece, and freed all at once. A small tree fits in the arena
/// object itself, and the blocks of a large one lie on large pages, in mappings that go with the tree. Nothing is
/// initialised, and no destructor runs.
class BlockArena {
 public:
  BlockArena() { Reset(); }
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;

  /// Aligned to 8 bytes.
  void* Allocate(std::size_t size) {
    size = (size + kAlignment - 1) / kAlignment * kAlignment;
    if (size > unused_.size()) return AllocateInNewBlock(size);
    void* const start = unused_.data();
    unused_ = unused_.subspan(size);
    return start;
  }

  /// A `CountedBlock` whose items the caller fills in.
  template <class Block>
  Block* NewBlock(std::size_t count) {
    using Item = typename decltype(Block().Items())::value_type;
    return new (Allocate(sizeof(Block) + count * sizeof(Item))) Block{count};
  }

  template <class Block, class Item>
  const Block* CopyBlock(std::span<const Item> items) {
    Block* const block = NewBlock<Block>(items.size());
    std::ranges::copy(items, block->Items().begin());
    return block;
  }

  /// A terminated string whose text the caller fills in.
  BinaryStringData* NewString(std::size_t length) {
    auto* const string = NewBlock<BinaryStringData>(length + 1);
    Shorten(*string, length);
    return string;
  }

  const BinaryStringData* CopyString(std::string_view text) {
    BinaryStringData* const string = NewString(text.size());
    std::ranges::copy(text, string->Items().begin());
    return string;
  }

  static void Shorten(BinaryStringData& string, std::size_t length) {
    string.Items().data()[length] = '\0';
    string.count = length;
  }

  void Reset() {
    blocks_.clear();
    large_blocks_.clear();
    unused_ = first_block_;
    block_size_ = kFirstBlockSize;
  }

 private:
  static constexpr std::size_t kAlignment = 8;
  static constexpr std::size_t kFirstBlockSize = 4096;

  void* AllocateInNewBlock(std::size_t size);
  std::byte* NewSharedBlock();

  alignas(kAlignment) std::byte first_block_[kFirstBlockSize];
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::vector<platform::LargePageBlock> large_blocks_;
  std::span<std::byte> unused_;
  std::size_t block_size_;
};

/// The items of the containers that are still being read, innermost last, for a format that gives no count up front.
template <class Item>
class OpenItems {
 public:
  /// Call when a container opens, and hand the result back when it closes.
  std::size_t Mark() const { return items_.size(); }
  void Add(const Item& item) { items_.push_back(item); }

  std::span<const Item> Since(std::size_t mark) const { return std::span(items_).subspan(mark); }
  void Drop(std::size_t mark) { items_.resize(mark); }

  /// Moves the items added since the mark into a block of the arena.
  template <class Block>
  const Block* Close(std::size_t mark, BlockArena& arena) {
    const Block* const block = arena.CopyBlock<Block>(Since(mark));
    Drop(mark);
    return block;
  }

 private:
  std::vector<Item> items_;
};

}  // namespace halvo::hvio3

#pragma once

#include <algorithm>
#include <array>
#include <functional>

#include "data/block_arena.h"
#include "data/data_node.h"

namespace halvo::hvio3::json {

/// The objects of a large document mostly repeat a few names, in a few orders. This remembers the latest of both, so
/// that they are stored once and shared. A miss only costs another copy, so no input makes it slow.
class NamePool {
 public:
  explicit NamePool(BlockArena& arena) : arena_(arena) {}

  const BinaryStringData* Name(std::string_view text) {
    const BinaryStringData*& known = names_[std::hash<std::string_view>()(text) % names_.size()];
    if (!known || known->Text() != text) known = arena_.CopyString(text);
    return known;
  }

  /// `names` are string nodes.
  const NodeBlock* Order(std::span<const DataNode> names) {
    const auto address = [](const DataNode& name) { return reinterpret_cast<std::uintptr_t>(name.string); };
    std::size_t hash = 0;
    for (const DataNode& name : names) hash = hash * 31 + address(name);

    const NodeBlock*& known = orders_[hash % orders_.size()];
    if (!known || !std::ranges::equal(known->Items(), names, {}, address, address)) {
      known = arena_.CopyBlock<NodeBlock>(names);
    }
    return known;
  }

 private:
  BlockArena& arena_;
  std::array<const BinaryStringData*, 512> names_{};
  std::array<const NodeBlock*, 127> orders_{};  ///< A prime, since the addresses that are hashed are all even.
};

}  // namespace halvo::hvio3::json

#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "bytes/bytes.h"

#include "data/block_arena.h"
#include "data/data_node.h"

namespace halvo::hvio3::json {

/// The objects of a large document mostly repeat a few names, in a few orders. This remembers the latest of both, so
/// that they are stored once and shared. A miss only costs another copy, so no input makes it slow.
class NamePool {
 public:
  explicit NamePool(BlockArena& arena) : arena_(arena) {}

  const BinaryStringData* Name(std::string_view text) {
    const BinaryStringData*& known = names_[Hash(text) % names_.size()];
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
  /// Mixes the length with the first and the last eight bytes, or with what there is of them: enough to tell the
  /// names of one document apart, and quicker than a hash of every byte.
  static std::size_t Hash(std::string_view text) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::uint64_t head = size;
    std::uint64_t tail = 0;
    if (size >= sizeof(std::uint64_t)) {
      head ^= bytes::Load<std::uint64_t>(data);
      tail = bytes::Load<std::uint64_t>(data + size - sizeof(std::uint64_t));
    } else if (size >= sizeof(std::uint32_t)) {
      head ^= bytes::Load<std::uint32_t>(data);
      tail = bytes::Load<std::uint32_t>(data + size - sizeof(std::uint32_t));
    } else if (size > 0) {
      tail = static_cast<unsigned char>(data[0]) | static_cast<unsigned char>(data[size / 2]) << 8 |
             static_cast<unsigned char>(data[size - 1]) << 16;
    }
    constexpr std::uint64_t kOddMultiplier = 0x9E3779B97F4A7C15;
    return static_cast<std::size_t>(((head * kOddMultiplier) ^ tail) * kOddMultiplier >> 32);
  }

  BlockArena& arena_;
  std::array<const BinaryStringData*, 512> names_{};
  std::array<const NodeBlock*, 127> orders_{};  ///< A prime, since the addresses that are hashed are all even.
};

}  // namespace halvo::hvio3::json

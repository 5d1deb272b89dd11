// The fields that binary data and ebf encode alike. Each read gives nothing, or null, when the stream ends in it.
#pragma once

#include <algorithm>
#include <bit>

#include "data/block_arena.h"
#include "stream/stream_cursor.h"

namespace halvo::hvio3 {

/// The low six bits of a tag, which the short forms use for a length or a value.
inline constexpr std::uint8_t kImmediateMask = 0x3F;

/// How a tag names the size of the number after it.
enum class Width { k1, k2, k4, k8 };

constexpr Width WidthFromBits(unsigned bits) { return static_cast<Width>(bits & 3); }

inline std::optional<std::uint64_t> ReadUnsigned(StreamCursor& in, Width width) {
  switch (width) {
    case Width::k1: return in.Read<std::uint8_t>();
    case Width::k2: return in.Read<std::uint16_t>();
    case Width::k4: return in.Read<std::uint32_t>();
    default: return in.Read<std::uint64_t>();
  }
}

/// 0, 1, 2, 3, 4 stand for 0, -1, 1, -2, 2.
constexpr std::int64_t DecodeZigzag(std::uint64_t value) {
  return static_cast<std::int64_t>(value >> 1 ^ -(value & 1));
}

/// A key is big-endian. The leading one bits of its first byte count the bytes that follow, up to four.
inline std::optional<std::uint32_t> ReadKey(StreamCursor& in) {
  const auto first = in.Read<std::uint8_t>();
  if (!first) return std::nullopt;

  const int more = std::min(std::countl_one(*first), 4);
  std::uint32_t key = *first & 0x7F >> more;  // Four more bytes push these bits out.
  for (int i = 0; i < more; ++i) {
    const auto next = in.Read<std::uint8_t>();
    if (!next) return std::nullopt;
    key = key << 8 | *next;
  }
  return key;
}

inline const BinaryStringData* ReadText(StreamCursor& in, std::uint64_t length, BlockArena& arena) {
  if (length > in.Remaining()) return nullptr;
  BinaryStringData* const string = arena.NewString(length);
  return in.ReadInto(std::as_writable_bytes(string->Items())) ? string : nullptr;
}

/// The first of the items with that key, or null.
template <class Item>
const Item* FindByKey(const CountedBlock<Item>& block, std::uint32_t key) {
  const auto found = std::ranges::find(block.Items(), key, &Item::key);
  return found == block.Items().end() ? nullptr : &*found;
}

}  // namespace halvo::hvio3

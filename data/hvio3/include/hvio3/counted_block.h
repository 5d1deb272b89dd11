#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace halvo::hvio3 {

/// The head of a block in a loader's memory: the items follow it directly. Only a loader makes one.
template <class Item>
struct CountedBlock {
  std::uint64_t count;

  std::span<Item> Items() { return {reinterpret_cast<Item*>(this + 1), count}; }
  std::span<const Item> Items() const { return {reinterpret_cast<const Item*>(this + 1), count}; }

  /// Null past the end.
  const Item* At(std::uint64_t index) const { return index < count ? &Items()[index] : nullptr; }
};

/// UTF-8 text, which may hold zero bytes. One more, not counted, follows it.
struct BinaryStringData : CountedBlock<char> {
  const char* CString() const { return Items().data(); }
  std::string_view Text() const { return {CString(), count}; }
};

}  // namespace halvo::hvio3

// Views of bytes, and numbers at any address in either byte order. A view borrows its bytes and owns nothing. The
// functions are stateless, never throw, and are safe to call from any thread.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace halvo::bytes {

static_assert(std::endian::native == std::endian::little, "records are copied to and from files as they lie in memory");

using View = std::span<const std::byte>;
using MutableView = std::span<std::byte>;

/// A number, or a record or array of numbers without padding, laid out as in a little-endian file.
template <class T>
concept Plain = std::is_trivially_copyable_v<T> && !std::is_pointer_v<T> && !std::is_same_v<T, bool>;

template <class T>
concept Number = Plain<T> && std::is_arithmetic_v<T>;

inline View AsBytes(const void* data, std::size_t size) { return {static_cast<const std::byte*>(data), size}; }
inline View AsBytes(std::string_view text) { return AsBytes(text.data(), text.size()); }
inline std::string_view AsText(View view) { return {reinterpret_cast<const char*>(view.data()), view.size()}; }

template <Number T>
constexpr T Swap(T value) {
  if constexpr (sizeof(T) == 1) return value;
  if constexpr (sizeof(T) == 2) return std::bit_cast<T>(__builtin_bswap16(std::bit_cast<std::uint16_t>(value)));
  if constexpr (sizeof(T) == 4) return std::bit_cast<T>(__builtin_bswap32(std::bit_cast<std::uint32_t>(value)));
  if constexpr (sizeof(T) == 8) return std::bit_cast<T>(__builtin_bswap64(std::bit_cast<std::uint64_t>(value)));
}

/// Unchecked, for bytes whose extent is already known. Parsers use `Reader`.
template <Plain T>
T Load(const void* source) {
  T value;
  std::memcpy(&value, source, sizeof value);
  return value;
}

template <Number T>
T LoadBig(const void* source) {
  return Swap(Load<T>(source));
}

template <Plain T>
void Store(void* target, const T& value) {
  std::memcpy(target, &value, sizeof value);
}

}  // namespace halvo::bytes

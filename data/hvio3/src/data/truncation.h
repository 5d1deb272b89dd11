// Doubles to integers, toward zero. Where C++ leaves the result undefined (NaN, or outside the range), stored data
// relies on the answer of the x86 instructions: the integer with only its top bit set.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

namespace halvo::hvio3 {

template <class Integer>
Integer Truncate(double value);

template <>
inline std::int32_t Truncate(double value) {
  return value >= -0x1p31 && value < 0x1p31 ? static_cast<std::int32_t>(value)
                                            : std::numeric_limits<std::int32_t>::min();
}

template <>
inline std::int64_t Truncate(double value) {
  return value >= -0x1p63 && value < 0x1p63 ? static_cast<std::int64_t>(value)
                                            : std::numeric_limits<std::int64_t>::min();
}

/// The low bits of the signed 64-bit result.
template <>
inline std::uint32_t Truncate(double value) {
  return static_cast<std::uint32_t>(Truncate<std::int64_t>(value));
}

/// A negative number wraps around.
template <>
inline std::uint64_t Truncate(double value) {
  return value >= 0x1p63 && value < 0x1p64 ? static_cast<std::uint64_t>(value)
                                           : static_cast<std::uint64_t>(Truncate<std::int64_t>(value));
}

/// Stores a number of a tree as the type that its reader was asked for. True, so that a read can end with it.
template <class Stored, class Wanted>
bool ConvertNumber(Stored stored, Wanted& value) {
  if constexpr (std::is_floating_point_v<Stored> && std::is_integral_v<Wanted>) {
    value = Truncate<Wanted>(stored);
  } else {
    value = static_cast<Wanted>(stored);
  }
  return true;
}

}  // namespace halvo::hvio3

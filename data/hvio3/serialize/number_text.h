#pragma once

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstddef>

namespace halvo::ujson {

/// The most that `WriteInteger` writes: both ends of the 64-bit ranges fit.
constexpr std::size_t kIntegerRoom = 20;

/// Writes the decimal digits of `number`, with a leading "-" when it is negative, and gives their end.
inline char* WriteInteger(char* out, std::integral auto number) {
  return std::to_chars(out, out + kIntegerRoom, number).ptr;
}

/// The room that `WriteDouble` needs with `max_decimals`: a sign, "0.", ten zeros and seventeen digits, or, when
/// every digit is cut, "0." and `max_decimals` zeros, of which there are never more than a double has decimals; and
/// as the digits are copied in blocks of 32, a block to spare.
constexpr std::size_t DoubleRoom(int max_decimals) {
  constexpr std::size_t kLongest = 64;
  constexpr int kMostDecimals = 17 + 326;
  return kLongest + static_cast<std::size_t>(max_decimals <= 0 ? 0 : std::min(max_decimals, kMostDecimals));
}

/// Writes the shortest digits that read back as `number`, less the decimals after the first `max_decimals` if that is
/// above 0, and gives their end. From 1e10 up, and below 1e-10, the notation is exponential. `out` has room for
/// `DoubleRoom(max_decimals)` bytes.
char* WriteDouble(char* out, double number, int max_decimals);

}  // namespace halvo::ujson
